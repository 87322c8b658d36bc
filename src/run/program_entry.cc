// Process entry: holds the working folder, takes over the console as it
// is, runs the main routine once, and ends the run in order. Command-line
// arguments are ignored.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "run/console/break_signal.h"
#include "run/console/posix_console_backend.h"
#include "run/console/terminal_signals.h"
#include "run/context/run_context.h"
#include "run/core/folder_lock.h"
#include "run/run_sequence.h"

namespace {
// Set aside at the start and given back when memory runs out, so that the
// report of that failure can still be put together and written.
constexpr std::size_t kReportReserveBytes = 1 << 20;
}  // namespace

int main() {
  using namespace zephranol;
  // Before anything is shown, deleted or written: a second run here would
  // replace the first one's results under it.
  if (holdWorkingFolder() == EWOULDBLOCK) {
    const ssize_t ignored = ::write(2, kFolderHeldMessage, std::strlen(kFolderHeldMessage));
    (void)ignored;
    return 1;
  }
  installBreakHandlers();
  installTerminalSignalHandlers();
  PosixConsoleBackend backend;
  RunContext ctx(posixFileSystem(), backend);
  auto reserve = std::make_unique<char[]>(kReportReserveBytes);
  try {
    ZEPHRANOL(ctx);
    return endRun(ctx);
  } catch (const std::bad_alloc&) {
    reserve.reset();
    ctx.errors.unrecoverable(kMemoryExhausted, "Memory exhausted");
  }
}
