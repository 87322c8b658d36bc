// The signal mask the worker threads start with.
#include "core/worker_threads.h"

#include <initializer_list>
#include <pthread.h>

namespace zephranol {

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
