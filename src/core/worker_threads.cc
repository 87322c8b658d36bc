// The thread count from the environment or the cores, and the signal mask
// the worker threads start with.
#include "core/worker_threads.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <pthread.h>
#include <thread>

namespace zephranol {

unsigned workerThreadCount() {
  if (const char* text = std::getenv(kThreadsVariable); text != nullptr && *text != '\0') {
    unsigned long value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(*p - '0'),
                                      kMaxWorkerThreads);
    }
    if (*p == '\0' && value > 0) return static_cast<unsigned>(value);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, kMaxWorkerThreads);
}

WorkerSignalMask::WorkerSignalMask() {
  sigset_t blocked;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGXFSZ}) {
    sigdelset(&blocked, fault);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

WorkerSignalMask::~WorkerSignalMask() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace zephranol
