// How OrderedWork's jobs reach the workers of the pool.
#include "core/ordered_work.h"

#include <chrono>

namespace zephranol {

OrderedWork::OrderedWork(WorkerPool& pool) : pool_(pool) {}

OrderedWork::~OrderedWork() {
  MutexLock lock(mutex_);
  stop_ = true;
  // A helper posted but not yet started still comes, sees the stop and
  // ends; the pool's workers only compute, so it comes soon.
  while (helpers_ != 0) done_.wait(mutex_);
}

void OrderedWork::submit(std::function<void()> job) {
  {
    MutexLock lock(mutex_);
    jobs_.push_back(Job{std::move(job), State::Queued, nullptr});
    if (helpers_ >= pool_.workers()) return;
    ++helpers_;
  }
  if (!pool_.post([this] { help(); })) {
    MutexLock lock(mutex_);
    --helpers_;
  }
}

std::size_t OrderedWork::pending() const {
  MutexLock lock(mutex_);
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
  MutexLock lock(mutex_);
  Job& oldest = jobs_.front();
  // While the oldest job is not done, this thread runs queued ones itself
  // (the oldest first, when no worker has it), rather than wait idle.
  // Elements of a deque stay where they are while others are added at its
  // back.
  while (oldest.state != State::Done) {
    Job* job = firstQueued();
    if (job == nullptr) {
      if (!keepWaiting) {
        while (oldest.state != State::Done) done_.wait(mutex_);
        break;
      }
      const auto deadline = std::chrono::steady_clock::now() + kWaitSlice;
      while (oldest.state != State::Done && done_.waitUntil(mutex_, deadline)) {
      }
      if (oldest.state == State::Done) break;
      lock.unlock();
      const bool wait = keepWaiting();
      lock.lock();
      if (!wait) return false;
      continue;
    }
    run(*job);
  }
  const std::exception_ptr failure = oldest.failure;
  jobs_.pop_front();
  if (failure) std::rethrow_exception(failure);
  return true;
}

void OrderedWork::run(Job& job) {
  job.state = State::Running;
  mutex_.unlock();
  try {
    job.run();
  } catch (...) {
    job.failure = std::current_exception();
  }
  mutex_.lock();
  job.state = State::Done;
  done_.notifyAll();
}

void OrderedWork::help() {
  MutexLock lock(mutex_);
  while (!stop_) {
    Job* job = firstQueued();
    if (job == nullptr) break;
    run(*job);
  }
  --helpers_;
  done_.notifyAll();
}

}  // namespace zephranol
