// WorkerPool: the worker threads of a run, one set shared by every phase.
// Workers only compute: they run the tasks of the two shapes built on the
// pool (OrderedWork, jobs taken back in order; parallelLoop, items shared
// out), while the run thread alone touches files, the screen and the
// keyboard. The run thread takes part in both shapes, so "N threads" means
// N computing threads everywhere: the run thread and N - 1 workers.
#pragma once

#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "core/thread_annotations.h"

namespace zephranol {

class WorkerPool {
 public:
  // `threads` counts the run thread: up to threads - 1 workers, started
  // when the first task comes (a run that computes nothing in parallel
  // starts none), fewer when the system refuses more.
  explicit WorkerPool(unsigned threads);
  // Every shape waits for its own tasks before it goes, so no task is left
  // here; the idle workers are stopped and joined.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The computing threads asked for, the run thread among them.
  unsigned threads() const { return threads_; }
  // The workers there are (starting them if not yet done): 0 when one
  // thread was asked for or the system refused every one.
  unsigned workers();
  // Queues `task` for the next free worker; false, and nothing queued,
  // when there is no worker. A task must not throw: the shapes keep what
  // their jobs throw for the thread that takes the result.
  bool post(std::function<void()> task);

 private:
  void work();

  const unsigned threads_;
  // Started and joined by the run thread alone.
  bool started_ = false;
  std::vector<std::thread> workers_;

  Mutex mutex_;
  CondVar queued_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  bool stop_ GUARDED_BY(mutex_) = false;
};

}  // namespace zephranol
