// The wake-up of a waiting reader: every signal the run acts on writes a
// byte to a pipe that the key wait watches beside its input, so a wait on
// a quiet pipe or terminal ends at once whichever thread took the signal.
#pragma once

namespace zephranol {

// Opens the pipe once; later calls do nothing. Without it (no descriptors
// left) waits end only when their time is up.
void openSignalWake();
// The end a wait polls for reading, or -1.
int signalWakeFd();
// For signal handlers: async-signal-safe, never blocks.
void wakeFromSignal();
// Empties the pipe after a wake-up.
void drainSignalWake();

}  // namespace zephranol
