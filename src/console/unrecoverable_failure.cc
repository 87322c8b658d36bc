// Reporting an unrecoverable failure and leaving at once.
#include "console/unrecoverable_failure.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "console/run_reports.h"

namespace zephranol {

namespace {
// Ends a run that cannot go on, from the handler installed on the error channel to the exit. The
// terminal is given back first, so the report lands on a restored screen. Standard error comes
// before the log and the transcript, so the report does not depend on opening a file.
constexpr int kUnrecoverableExitStatus = 1;
constexpr int kStderr = 2;
}  // namespace

std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> buf{};
  std::strftime(buf.data(), buf.size(), "%Y.%m.%d %H:%M:%S", &local);
  return buf.data();
}

std::string programPath() {
  std::array<char, 4096> buf{};
  // readlink adds no terminator and cuts a longer path at 4095 bytes, so the string is built from
  // n.
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "zephranol";
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

void endUnrecoverable(Console& console, Transcript& transcript, FileSystem& files,
                      const CallTrace& trace, int number, const std::string& text) {
  console.restore();
  const std::string report = unrecoverableReport(number, text, trace);
  std::string_view rest = report;
  while (!rest.empty()) {
    const ssize_t n = ::write(kStderr, rest.data(), rest.size());
    // An interrupted write took nothing, so the same rest is tried again; another failure drops
    // the rest and goes on to the log.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  int err = 0;
  if (auto log = files.open(kFailureLogName, OpenMode::Append, err)) {
    const std::string entry =
        unrecoverableLogEntry(programPath(), localTimestamp(), number, text, trace);
    log->append(entry.data(), entry.size());
    log->close();
  }
  transcript.flushWithoutEndMark();
  // _exit runs no destructors or atexit handlers, so the transcript's buffer has to be written
  // before it.
  _exit(kUnrecoverableExitStatus);
}

void installUnrecoverableEnd(ErrorChannel& errors, Console& console, Transcript& transcript,
                             FileSystem& files) {
  // The handler keeps references: all four objects must outlive its last call.
  errors.installUnrecoverableHandler(
      [&errors, &console, &transcript, &files](int number, const std::string& text) {
        endUnrecoverable(console, transcript, files, errors.trace(), number, text);
      });
}

}  // namespace zephranol
