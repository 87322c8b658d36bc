// Blocking the ending signals for the time of one output's writing.
#include "core/held_signals.h"

#include <pthread.h>

#include <initializer_list>

namespace zephranol {

HeldSignals::HeldSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace zephranol
