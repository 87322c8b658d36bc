// How many threads the long computations (the divergence pairs, the revision
// search) use: one per core, or what the environment sets.
#pragma once

#include <csignal>

namespace zephranol {

// The environment variable that sets the number of threads (1 keeps all
// the work on the run thread).
inline constexpr const char* kThreadsVariable = "ZEPHRANOL_THREADS";

// The variable's value when it holds a whole number from 1 up (larger
// numbers are held to kMaxWorkerThreads), otherwise the number of cores the
// system reports (1 when it reports none).
unsigned workerThreadCount();

inline constexpr unsigned kMaxWorkerThreads = 256;

// Held while worker threads are started. Signals sent to the process (the
// break keys, stops, window changes, the fatal ones sent from outside) are
// then blocked in the calling thread, so that the new threads inherit the
// mask and every such signal goes to the run thread, whose handlers and
// waits act on it; the calling thread's own mask comes back at the end of
// the scope. Faults raised by a thread itself are not blocked.
class WorkerSignalMask {
 public:
  WorkerSignalMask();
  ~WorkerSignalMask();
  WorkerSignalMask(const WorkerSignalMask&) = delete;
  WorkerSignalMask& operator=(const WorkerSignalMask&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace zephranol
