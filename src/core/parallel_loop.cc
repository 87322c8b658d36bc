// How the items of a parallel loop are shared out, waited for and stopped.
#include "core/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include "core/thread_annotations.h"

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
  Mutex mutex;
  CondVar left;
  unsigned running GUARDED_BY(mutex) = 0;  // workers in the loop
  std::exception_ptr failure GUARDED_BY(mutex);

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
      MutexLock lock(mutex);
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
      MutexLock lock(state.mutex);
      ++state.running;
    }
    const bool posted = pool.post([&state, &workerGoing] {
      state.takeItems(workerGoing);
      MutexLock lock(state.mutex);
      --state.running;
      state.left.notifyAll();
    });
    if (!posted) {
      MutexLock lock(state.mutex);
      --state.running;
    }
  }
  state.takeItems(runGoing);
  MutexLock lock(state.mutex);
  while (state.running > 0) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitSlice;
    while (state.running > 0 && state.left.waitUntil(state.mutex, deadline)) {
    }
    if (state.running == 0) break;
    lock.unlock();
    runGoing();
    lock.lock();
  }
  if (state.failure) std::rethrow_exception(state.failure);
  return !state.stop.load();
}

}  // namespace zephranol
