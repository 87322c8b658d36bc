// The console's break signal. SIGINT, SIGHUP (the terminal is gone) and
// SIGTERM only set a flag; the keyboard reader turns the flag into the break
// key at its next look, so a signal never interrupts an operation halfway.
#pragma once

namespace zephranol {

void installBreakHandlers();
// True once per signal: reading clears the flag.
bool takeBreakSignal();
// Sets the flag as a signal would (tests).
void raiseBreakSignal();

}  // namespace zephranol
