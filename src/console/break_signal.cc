// The break flag, set by the handlers of SIGINT, SIGHUP and SIGTERM and read
// by the run thread.
#include "console/break_signal.h"

#include <csignal>
#include <initializer_list>

#include "console/signal_wake.h"

namespace zephranol {

namespace {

constexpr int kSignalStatusBase = 128;

volatile std::sig_atomic_t breakFlag = 0;

extern "C" void onBreakSignal(int sig) {
  breakFlag = sig;
  wakeFromSignal();
}

}  // namespace

void installBreakHandlers() {
  openSignalWake();
  struct sigaction sa {};
  sa.sa_handler = onBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read returns and looks at the flag
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaction(sig, &sa, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &ignore, nullptr);
}

int takeBreakSignal() {
  const int sig = breakFlag;
  if (sig != 0) breakFlag = 0;
  return sig;
}

void raiseBreakSignal(int sig) { breakFlag = sig; }

int breakExitStatus(int sig) { return sig == SIGINT ? 0 : kSignalStatusBase + sig; }

}  // namespace zephranol
