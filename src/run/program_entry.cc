// Process entry: takes over the console as it is, runs the main routine
// once, and ends the run in order. Command-line arguments are ignored.
#include "run/break_signal.h"
#include "run/posix_console_backend.h"
#include "run/run_context.h"
#include "run/run_sequence.h"
#include "run/terminal_signals.h"

int main() {
  using namespace zephranol;
  installBreakHandlers();
  installTerminalSignalHandlers();
  PosixConsoleBackend backend;
  RunContext ctx(posixFileSystem(), backend);
  ZEPHRANOL(ctx);
  return endRun(ctx);
}
