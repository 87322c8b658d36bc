// The worker threads of OrderedWork.
#include "core/ordered_work.h"

#include "core/worker_threads.h"

namespace zephranol {

OrderedWork::OrderedWork(unsigned threads) {
  if (threads > 1) startThreads(workers_, threads - 1, [this] { work(); });
}

OrderedWork::~OrderedWork() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
  for (std::thread& w : workers_) w.join();
}

void OrderedWork::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(job), State::Queued, nullptr});
  }
  queued_.notify_one();
}

std::size_t OrderedWork::pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

OrderedWork::Job* OrderedWork::firstQueued() {
  for (Job& job : jobs_) {
    if (job.state == State::Queued) return &job;
  }
  return nullptr;
}

void OrderedWork::takeOldest() {
  std::unique_lock lock(mutex_);
  Job& oldest = jobs_.front();
  // While the oldest job is not done, this thread runs queued ones itself
  // (the oldest first, when no worker has it), rather than wait idle.
  // Elements of a deque stay where they are while others are added at its
  // back.
  while (oldest.state != State::Done) {
    Job* job = firstQueued();
    if (job == nullptr) {
      done_.wait(lock, [&oldest] { return oldest.state == State::Done; });
      break;
    }
    run(*job, lock);
  }
  const std::exception_ptr failure = oldest.failure;
  jobs_.pop_front();
  if (failure) std::rethrow_exception(failure);
}

void OrderedWork::run(Job& job, std::unique_lock<std::mutex>& lock) {
  job.state = State::Running;
  lock.unlock();
  try {
    job.run();
  } catch (...) {
    job.failure = std::current_exception();
  }
  lock.lock();
  job.state = State::Done;
  done_.notify_all();
}

void OrderedWork::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Job* job = nullptr;
    queued_.wait(lock, [this, &job] { return stop_ || (job = firstQueued()) != nullptr; });
    if (stop_) return;
    run(*job, lock);
  }
}

}  // namespace zephranol
