// Flags set by the terminal's signals, and the stop itself.
#include "console/terminal_signals.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

#include "console/signal_wake.h"

namespace zephranol {

namespace {

volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continuedFlag = 0;
volatile std::sig_atomic_t windowFlag = 0;

extern "C" void onTerminalSignal(int sig) {
  if (sig == SIGTSTP) suspendFlag = 1;
  if (sig == SIGCONT) continuedFlag = 1;
  if (sig == SIGWINCH) windowFlag = 1;
  wakeFromSignal();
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
  openSignalWake();
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) install(sig);
}

bool takeSuspendRequest() { return take(suspendFlag); }
bool takeContinued() { return take(continuedFlag); }
bool takeWindowChange() { return take(windowFlag); }

void stopProcess(int terminalFd) {
  // In the terminal's foreground job the whole job stops, as a Ctrl+Z the
  // terminal turned into a signal would stop it: a parent that waits for
  // the program (make, a script, the other side of a pipe) stops too, so
  // the shell takes the terminal back, and fg continues them all.
  const bool wholeJob = terminalFd >= 0 && tcgetpgrp(terminalFd) == getpgrp();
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
  if (wholeJob) {
    kill(0, SIGTSTP);  // the process stops here until SIGCONT
  } else {
    raise(SIGTSTP);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
  suspendFlag = 0;
}

}  // namespace zephranol
