// How the worker threads of the long computations are started, so that a
// system short of threads or memory means fewer threads rather than an
// abort. How many there are is a run setting (core/run_settings.h).
#pragma once

#include <csignal>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace zephranol {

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

// Starts up to `count` threads running `body`, appending them to `threads`,
// with the signals sent to the process blocked in them (WorkerSignalMask);
// stops at the first one the system refuses (a process or address-space
// limit), so the work goes on with the threads it has. The callers' jobs
// are all within reach of the thread that asks for them, so no thread
// started is not a failure.
template <typename Body>
void startThreads(std::vector<std::thread>& threads, unsigned count, const Body& body) {
  try {
    threads.reserve(threads.size() + count);
    const WorkerSignalMask mask;
    for (unsigned t = 0; t < count; ++t) threads.emplace_back(body);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace zephranol
