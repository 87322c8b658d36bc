// The worker threads of the pool.
#include "core/worker_pool.h"

#include "core/worker_threads.h"

namespace zephranol {

WorkerPool::WorkerPool(unsigned threads) : threads_(threads < 1 ? 1 : threads) {}

WorkerPool::~WorkerPool() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
  }
  queued_.notifyAll();
  for (std::thread& w : workers_) w.join();
}

unsigned WorkerPool::workers() {
  // Started by the run thread, the only one that uses the pool's shapes.
  if (!started_) {
    started_ = true;
    startThreads(workers_, threads_ - 1, [this] { work(); });
  }
  return static_cast<unsigned>(workers_.size());
}

bool WorkerPool::post(std::function<void()> task) {
  if (workers() == 0) return false;
  {
    MutexLock lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  queued_.notifyOne();
  return true;
}

void WorkerPool::work() {
  MutexLock lock(mutex_);
  for (;;) {
    while (!stop_ && tasks_.empty()) queued_.wait(mutex_);
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace zephranol
