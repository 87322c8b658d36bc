// The signal mask worker threads start with.
#include "core/worker_threads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>
#include <thread>

namespace zephranol {
namespace {

// Reads the calling thread's own mask, so the worker must call it itself.
bool blockedHere(int sig) {
  sigset_t now;
  // With a null new set nothing is changed and SIG_BLOCK is ignored.
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, sig) == 1;
}

TEST(WorkerSignalMask, ThreadsStartedUnderItTakeNoSignalFromOutsideButFaults) {
  const int fromOutside[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGUSR1};
  const int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  // A signal already blocked here would be inherited by the worker and prove nothing about the
  // mask.
  for (int sig : fromOutside) ASSERT_FALSE(blockedHere(sig)) << sig;
  bool outsideBlocked = true;
  bool faultBlocked = false;
  {
    // A thread inherits its creator's mask at creation, so this must come before the worker.
    const WorkerSignalMask mask;
    std::thread worker([&] {
      for (int sig : fromOutside) outsideBlocked = outsideBlocked && blockedHere(sig);
      for (int sig : faults) faultBlocked = faultBlocked || blockedHere(sig);
    });
    // The join makes the worker's writes to the plain bools visible here.
    worker.join();
  }
  EXPECT_TRUE(outsideBlocked);
  EXPECT_FALSE(faultBlocked);
  // The thread that started them has its own mask back.
  for (int sig : fromOutside) EXPECT_FALSE(blockedHere(sig)) << sig;
}

}  // namespace
}  // namespace zephranol
