// The signals that concern the terminal rather than the run: SIGTSTP (stop
// asked for from outside), SIGCONT (the process goes on after a stop) and
// SIGWINCH (the window changed size). Their handlers only set flags; the
// console acts on them at its next key wait or keyboard poll, so a signal
// never interrupts a drawing halfway.
#pragma once

namespace zephranol {

void installTerminalSignalHandlers();
// Each true once per signal: reading clears the flag.
bool takeSuspendRequest();
bool takeContinued();
bool takeWindowChange();

// Stops the process as SIGTSTP does by default, with the rest of its job
// when it is the foreground job of terminalFd (-1: no terminal), and
// returns when it is continued (at once where the shell has no job
// control).
void stopProcess(int terminalFd);

}  // namespace zephranol
