// The worker threads of the pool.
#include "core/worker_pool.h"

#include "core/worker_threads.h"

namespace zephranol {

WorkerPool::WorkerPool(unsigned threads) : threads_(threads < 1 ? 1 : threads) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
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
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
  return true;
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace zephranol
