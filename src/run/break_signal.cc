// The break flag: the program's only global, written by signal handlers.
#include "run/break_signal.h"

#include <csignal>
#include <initializer_list>

namespace zephranol {

namespace {

volatile std::sig_atomic_t breakFlag = 0;

extern "C" void onBreakSignal(int) { breakFlag = 1; }

}  // namespace

void installBreakHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read returns and looks at the flag
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaction(sig, &sa, nullptr);
}

bool takeBreakSignal() {
  if (!breakFlag) return false;
  breakFlag = 0;
  return true;
}

void raiseBreakSignal() { breakFlag = 1; }

}  // namespace zephranol
