// OrderedWork: jobs computed on worker threads ahead of the run thread and
// taken back by it in the order they were given.
//
// The run thread hands over pure computations (formatting, encoding) of
// blocks it has read, goes on reading, and takes each block back in turn to
// do with it what a user or a file sees; so the visible order of a run is the
// one-thread order whatever the number of threads. With one thread there is
// no worker: a job runs on the run thread when it is taken. What a job
// throws on a worker is thrown again by the take of that job, on the run
// thread, as if the job had run there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephranol {

class OrderedWork {
 public:
  // `threads` counts the run thread: up to threads - 1 workers are started
  // (fewer when the system refuses more).
  explicit OrderedWork(unsigned threads);
  // Waits for the jobs being computed and drops the others; the workers
  // are gone when it returns. Keep jobs short (a few milliseconds), so that
  // a run that ends early is not held up.
  ~OrderedWork();
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Queues a job. What it writes must stay untouched by the caller until
  // the job is taken.
  void submit(std::function<void()> job);
  // Jobs given and not yet taken.
  std::size_t pending() const;
  // Waits until the oldest job not taken has run and forgets it, throwing
  // what it threw. Jobs no worker has started meanwhile run on this thread,
  // the oldest first. REQUIRES: pending() > 0.
  void takeOldest();

 private:
  enum class State { Queued, Running, Done };
  struct Job {
    std::function<void()> run;
    State state = State::Queued;
    std::exception_ptr failure;
  };

  void work();
  // Runs a queued job without the lock, keeps what it throws, and marks it
  // done. REQUIRES: `lock` holds mutex_.
  void run(Job& job, std::unique_lock<std::mutex>& lock);
  // The first queued job, or nullptr. REQUIRES: mutex_ held.
  Job* firstQueued();

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Job> jobs_;  // oldest first
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace zephranol
