// Flags set by the terminal's signals, and the stop itself.
#include "run/console/terminal_signals.h"

#include <csignal>
#include <initializer_list>

namespace zephranol {

namespace {

volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continuedFlag = 0;
volatile std::sig_atomic_t windowFlag = 0;

extern "C" void onTerminalSignal(int sig) {
  if (sig == SIGTSTP) suspendFlag = 1;
  if (sig == SIGCONT) continuedFlag = 1;
  if (sig == SIGWINCH) windowFlag = 1;
}

bool take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

void install(int sig) {
  struct sigaction sa {};
  sa.sa_handler = onTerminalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read returns and looks at the flags
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void installTerminalSignalHandlers() {
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) install(sig);
}

bool takeSuspendRequest() { return take(suspendFlag); }
bool takeContinued() { return take(continuedFlag); }
bool takeWindowChange() { return take(windowFlag); }

void stopProcess() {
  struct sigaction dfl {};
  struct sigaction old {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_UNBLOCK, &tstp, &previous);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
  suspendFlag = 0;
}

}  // namespace zephranol
