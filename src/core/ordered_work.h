// OrderedWork: jobs computed by the workers of the pool ahead of the run
// thread and taken back by it in the order they were given.
//
// The run thread hands over pure computations (formatting, encoding) of
// blocks it has read, goes on reading, and takes each block back in turn to
// do with it what a user or a file sees; so the visible order of a run is the
// one-thread order whatever the number of threads. Without a worker (one
// thread) a job runs on the run thread when it is taken. What a job
// throws on a worker is thrown again by the take of that job, on the run
// thread, as if the job had run there.
#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>

#include "core/thread_annotations.h"
#include "core/worker_pool.h"

namespace zephranol {

class OrderedWork {
 public:
  explicit OrderedWork(WorkerPool& pool);
  // Waits for the jobs being computed and drops the others; no task of the
  // pool reads this any more when it returns. Keep jobs short (a few
  // milliseconds), so that a run that ends early is not held up.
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
  void takeOldest() { takeOldest({}); }
  // The same, asking `keepWaiting` every few milliseconds while a worker
  // has the oldest job: false from it gives the take up (false), the job
  // staying where it is.
  bool takeOldest(const std::function<bool()>& keepWaiting);

 private:
  enum class State { Queued, Running, Done };
  struct Job {
    std::function<void()> run;
    State state = State::Queued;
    std::exception_ptr failure;
  };

  // A task of the pool: runs queued jobs while there are any.
  void help();
  // Runs a queued job without the mutex, keeps what it throws, and marks it
  // done. A job's state is read and changed with the mutex held; its run
  // and failure belong to the thread that marked it running.
  void run(Job& job) REQUIRES(mutex_);
  // The first queued job, or nullptr.
  Job* firstQueued() REQUIRES(mutex_);

  WorkerPool& pool_;
  mutable Mutex mutex_;
  CondVar done_;
  std::deque<Job> jobs_ GUARDED_BY(mutex_);  // oldest first
  bool stop_ GUARDED_BY(mutex_) = false;
  // Tasks of the pool posted for this and not yet ended; at most one a
  // worker, for each drains the queue.
  unsigned helpers_ GUARDED_BY(mutex_) = 0;
};

}  // namespace zephranol
