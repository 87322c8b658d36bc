// The signals that end a command (SIGINT, SIGTERM, SIGHUP, SIGQUIT) held
// back while an output is written under its temporary name and put in
// place: one that comes meanwhile takes effect once the output is whole
// under its name, or its temporary file removed, so that a signal never
// leaves a half-written file behind, under either name.
#pragma once

#include <signal.h>

namespace zephranol {

class HeldSignals {
 public:
  HeldSignals();
  // Lets the held signals through: one that came meanwhile acts now.
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace zephranol
