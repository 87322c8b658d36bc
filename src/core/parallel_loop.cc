// How the items of a parallel loop are shared out, waited for and stopped.
#include "core/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace zephranol {

namespace {

// How often the waiting run thread asks keepGoing (the keyboard, the
// progress line): well within what a user notices.
constexpr std::chrono::milliseconds kWaitSlice{5};

// What the threads of one loop share. It lives on the run thread's stack,
// which waits until no worker reads it any more.
struct LoopState {
  LoopState(const LoopBody& loopBody, std::size_t items) : body(loopBody), count(items) {}

  const LoopBody& body;
  const std::size_t count;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable left;
  unsigned running = 0;  // workers in the loop
  std::exception_ptr failure;

  // Takes items until there are none or the loop stops.
  void takeItems(const LoopGoing& going) {
    try {
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        const std::size_t index = next.fetch_add(1);
        if (index >= count) return;
        if (!body(index, going)) {
          stop.store(true);
          return;
        }
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      stop.store(true);
    }
  }
};

}  // namespace

bool parallelLoop(WorkerPool& pool, std::size_t count, const LoopBody& body,
                  const LoopGoing& keepGoing) {
  LoopState state(body, count);
  const LoopGoing workerGoing = [&state] { return !state.stop.load(std::memory_order_relaxed); };
  const LoopGoing runGoing = [&state, &keepGoing] {
    if (state.stop.load(std::memory_order_relaxed)) return false;
    if (keepGoing && !keepGoing()) {
      state.stop.store(true);
      return false;
    }
    return true;
  };
  const unsigned helpers =
      count > 1 ? static_cast<unsigned>(std::min<std::size_t>(pool.workers(), count - 1)) : 0;
  for (unsigned h = 0; h < helpers; ++h) {
    {
      std::lock_guard lock(state.mutex);
      ++state.running;
    }
    const bool posted = pool.post([&state, &workerGoing] {
      state.takeItems(workerGoing);
      std::lock_guard lock(state.mutex);
      --state.running;
      state.left.notify_all();
    });
    if (!posted) {
      std::lock_guard lock(state.mutex);
      --state.running;
    }
  }
  state.takeItems(runGoing);
  std::unique_lock lock(state.mutex);
  while (state.running > 0) {
    if (state.left.wait_for(lock, kWaitSlice, [&state] { return state.running == 0; })) break;
    lock.unlock();
    runGoing();
    lock.lock();
  }
  if (state.failure) std::rethrow_exception(state.failure);
  return !state.stop.load();
}

}  // namespace zephranol
