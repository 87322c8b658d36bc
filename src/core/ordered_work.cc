// How OrderedWork's jobs reach the workers of the pool.
#include "core/ordered_work.h"

#include <chrono>

namespace zephranol {

OrderedWork::OrderedWork(WorkerPool& pool) : pool_(pool) {}

OrderedWork::~OrderedWork() {
  std::unique_lock lock(mutex_);
  stop_ = true;
  // A helper posted but not yet started still comes, sees the stop and
  // ends; the pool's workers only compute, so it comes soon.
  done_.wait(lock, [this] { return helpers_ == 0; });
}

void OrderedWork::submit(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  jobs_.push_back(Job{std::move(job), State::Queued, nullptr});
  if (helpers_ >= pool_.workers()) return;
  ++helpers_;
  lock.unlock();
  if (!pool_.post([this] { help(); })) {
    lock.lock();
    --helpers_;
  }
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

namespace {

// How often a take asks whether to go on waiting: well within what a user
// notices.
constexpr std::chrono::milliseconds kWaitSlice{5};

}  // namespace

bool OrderedWork::takeOldest(const std::function<bool()>& keepWaiting) {
  std::unique_lock lock(mutex_);
  Job& oldest = jobs_.front();
  // While the oldest job is not done, this thread runs queued ones itself
  // (the oldest first, when no worker has it), rather than wait idle.
  // Elements of a deque stay where they are while others are added at its
  // back.
  while (oldest.state != State::Done) {
    Job* job = firstQueued();
    if (job == nullptr) {
      const auto oldestDone = [&oldest] { return oldest.state == State::Done; };
      if (!keepWaiting) {
        done_.wait(lock, oldestDone);
        break;
      }
      if (done_.wait_for(lock, kWaitSlice, oldestDone)) break;
      lock.unlock();
      const bool wait = keepWaiting();
      lock.lock();
      if (!wait) return false;
      continue;
    }
    run(*job, lock);
  }
  const std::exception_ptr failure = oldest.failure;
  jobs_.pop_front();
  if (failure) std::rethrow_exception(failure);
  return true;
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

void OrderedWork::help() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    Job* job = firstQueued();
    if (job == nullptr) break;
    run(*job, lock);
  }
  --helpers_;
  done_.notify_all();
}

}  // namespace zephranol
