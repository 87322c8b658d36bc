// The console's break signal. SIGINT, SIGHUP (the terminal is gone) and
// SIGTERM only record which signal came; the keyboard reader turns it into
// the break key at its next look, so a signal never interrupts an operation
// halfway. SIGINT is the break key itself and ends the run like a cancel key
// (exit status 0); SIGHUP and SIGTERM come from outside the run and end it the
// same way, but with the status a shell gives a process the signal ended
// (128 + its number), so a caller never takes the end for a finished run.
// SIGPIPE is ignored: a screen that went away makes screen writes fail, and
// those failures are ignored while the run finishes its files. SIGXFSZ is
// ignored too: a write beyond the file-size limit (ulimit -f) then fails with
// EFBIG and is reported with its file name as a full disk is, instead of the
// signal ending the run without a word and leaving its tables short.
#pragma once

namespace zephranol {

void installBreakHandlers();
// The signal that came since the last look, or 0; reading clears it.
int takeBreakSignal();
// Records sig as its handler would (tests).
void raiseBreakSignal(int sig);
// The exit status of a run that sig ended.
int breakExitStatus(int sig);

}  // namespace zephranol
