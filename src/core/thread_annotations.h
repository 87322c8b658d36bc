// Thread-safety annotations that clang checks (-Wthread-safety): which
// mutex guards which member, which functions need it held, which take and
// give it. Other compilers see them as nothing.
//
// Mutex, MutexLock and CondVar wrap the standard ones, whose declarations
// carry no annotations in libstdc++, so that the analysis knows when the
// mutex is held: the locking the comments used to describe is checked by
// the compiler instead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ZEPHRANOL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ZEPHRANOL_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ZEPHRANOL_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ZEPHRANOL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ZEPHRANOL_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) ZEPHRANOL_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) ZEPHRANOL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) ZEPHRANOL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ZEPHRANOL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) ZEPHRANOL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS ZEPHRANOL_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace zephranol {

// std::mutex as a capability the analysis follows.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for its scope; unlock and lock give it up and take it back
// in the middle (around a computation that must run without it).
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() {
    if (held_) mutex_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void unlock() RELEASE() {
    mutex_.unlock();
    held_ = false;
  }
  void lock() ACQUIRE() {
    mutex_.lock();
    held_ = true;
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

// A condition variable waited on with a Mutex held: the wait gives the
// mutex up and has it again when it returns, so to the analysis the mutex
// stays held. Callers test their condition in a loop around the wait.
class CondVar {
 public:
  void wait(Mutex& mutex) REQUIRES(mutex) { cv_.wait(mutex); }
  // False once `deadline` has passed.
  bool waitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
    return cv_.wait_until(mutex, deadline) == std::cv_status::no_timeout;
  }
  void notifyOne() { cv_.notify_one(); }
  void notifyAll() { cv_.notify_all(); }

 private:
  std::condition_variable_any cv_;
};

}  // namespace zephranol
