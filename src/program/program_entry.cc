// Process entry: reads the command line, then does what it asks. A run holds
// the working folder, takes over the console as it is, runs the main routine
// once with the answers given, and ends in order; a wrong command line
// touches neither the screen nor a file.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/break_signal.h"
#include "console/run_reports.h"
#include "console/posix_console_backend.h"
#include "console/terminal_signals.h"
#include "context/run_context.h"
#include "core/folder_lock.h"
#include "networkimport/network_import.h"
#include "program/command_line.h"
#include "program/csv_import.h"
#include "program/draw_command.h"
#include "program/input_check.h"
#include "program/results_export.h"
#include "program/run_summary.h"
#include "program/run_sequence.h"
#include "program/zero_pairs_note.h"

namespace {

// Set aside at the start and given back when memory runs out, so that the
// report of that failure can still be put together and written.
constexpr std::size_t kReportReserveBytes = 1 << 20;
constexpr int kUsageStatus = 2;

void writeToTerminal(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void writeToStandardError(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// 0 when this process holds the working folder now; else 1, with
// `whenHeld` (another run holds it) or why it cannot be held on standard
// error. Before anything is shown, deleted or written.
int holdFolder(const char* whenHeld) {
  const int err = zephranol::holdWorkingFolder();
  if (err == 0) return 0;
  if (err == EWOULDBLOCK) {
    writeToStandardError(whenHeld);
  } else {
    writeToStandardError(zephranol::kFolderNotHeldMessage);
    writeToStandardError(std::strerror(err));
    writeToStandardError("\n");
  }
  return 1;
}

// A command other than the run, ended with one line and status 1 when memory
// or a thread the system refuses runs out under it, never by an abort: the
// standard streams are flushed first, so what was said before stays whole.
template <class Command>
int guarded(Command&& command) {
  const char* failure = nullptr;
  std::string detail;
  try {
    return command();
  } catch (const std::bad_alloc&) {
    failure = "zephranol: Memory exhausted; nothing more was written\n";
  } catch (const std::ios_base::failure& e) {  // a system_error too: first
    failure = "zephranol: a file could not be read: ";
    detail = e.what();
  } catch (const std::system_error& e) {
    failure = "zephranol: the system refused a resource: ";
    detail = e.what();
  }
  std::cout.flush();
  std::cout.clear();
  writeToStandardError(failure);
  if (!detail.empty()) {
    writeToStandardError(detail);
    writeToStandardError("\n");
  }
  return 1;
}

// The run itself: the report of memory running out goes through the run's
// own end (rt_out.log, the terminal given back) once the run is built; while
// it is being built, straight to standard error.
int runWithContext(zephranol::GivenAnswers given) {
  using namespace zephranol;
  const RunSettings settings = RunSettings::fromEnvironment();
  PosixConsoleBackend backend(settings);
  RunContext ctx(posixFileSystem(), backend, std::move(given), settings);
  std::unique_ptr<char[]> reserve;
  try {
    reserve = std::make_unique<char[]>(kReportReserveBytes);
    ZEPHRANOL(ctx);
    const int status = endRun(ctx);
    // Below the output on the terminal given back, as the shell's prompt
    // will be: never in piped output or on a plain terminal, which carry
    // exactly what the run wrote.
    if (status == 0 && ctx.figures.finished && !backend.streamOutput()) {
      writeToTerminal(summaryOfRun(ctx));
    }
    if (ctx.figures.finished) {
      const std::string note = zeroPairsNote(ctx.figures, ctx.given.onError);
      writeToStandardError(note);
    }
    return status;
  } catch (const std::bad_alloc&) {
    reserve.reset();
    ctx.errors.unrecoverable(kMemoryExhausted, "Memory exhausted");
  }
}

int runProgram(zephranol::GivenAnswers given) {
  using namespace zephranol;
  // Before anything is shown, deleted or written: a second run here would
  // replace the first one's results under it.
  if (holdFolder(kFolderHeldMessage) != 0) return 1;
  installBreakHandlers();
  installTerminalSignalHandlers();
  try {
    return runWithContext(std::move(given));
  } catch (const std::bad_alloc&) {
    writeToStandardError(unrecoverableReport(kMemoryExhausted, "Memory exhausted", CallTrace()));
  } catch (const std::system_error& e) {
    writeToStandardError(std::string("zephranol: the system refused a resource: ") + e.what() +
                         "\n");
  }
  return 1;
}

}  // namespace

// A throw for which not even the exception object can be had (memory all but
// gone, the emergency pool taken) ends in std::terminate with no exception
// active: said as the memory failure it is, with status 1, not an abort.
// Any other way into terminate keeps the standard handler's abort.
[[noreturn]] static void terminateWithoutException() {
  if (!std::current_exception()) {
    writeToStandardError("zephranol: Memory exhausted; nothing more was written\n");
    ::_exit(1);
  }
  std::abort();
}

int main(int argc, char** argv) {
  using namespace zephranol;
  std::set_terminate(terminateWithoutException);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto parsed = parseCommandLine(args);
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
    std::cerr << "zephranol: " << error->message << "\nTry 'zephranol --help'.\n";
    return kUsageStatus;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  switch (line.action) {
    case CommandLine::Action::Help:
      std::cout << usageText() << std::flush;
      return 0;
    case CommandLine::Action::Version:
      std::cout << versionText() << std::flush;
      return 0;
    case CommandLine::Action::Check: {
      const int status = guarded([&] { return checkInputs(checkedAnswers(line), std::cout); });
      std::cout.flush();
      return status;
    }
    case CommandLine::Action::Csv: {
      // A run working here reads the matrices this would write or replace.
      if (holdFolder("Another run is working in this folder; its matrices can be written when "
                     "it has ended.\n") != 0) {
        return 1;
      }
      const int status = guarded([&] {
        return convertCsvFiles(posixFileSystem(), line.csvFiles, line.force, std::cout, std::cerr,
                               line.addOne);
      });
      std::cout.flush();
      return status;
    }
    case CommandLine::Action::Export: {
      // A run working here now is rewriting the files the export reads.
      if (holdFolder("Another run is working in this folder; its results can be exported when "
                     "it has ended.\n") != 0) {
        return 1;
      }
      const int status =
          guarded([&] { return exportResults(posixFileSystem(), std::cout, std::cerr); });
      std::cout.flush();
      return status;
    }
    case CommandLine::Action::Draw: {
      // A run at work in the folder rewrites the files the drawing reads.
      if (holdFolder("Another run is working in this folder; its results can be drawn when it "
                     "has ended.\n") != 0) {
        return 1;
      }
      const int status = guarded([&] {
        DrawRequest request;
        if (line.drawFile) request.file = *line.drawFile;
        request.choice = {line.top, line.all};
        return drawHistoriograph(posixFileSystem(), request, std::cout, std::cerr);
      });
      std::cout.flush();
      return status;
    }
    case CommandLine::Action::Network: {
      // A run working here reads the histcite.net this would replace.
      if (holdFolder("Another run is working in this folder; its network can be replaced when "
                     "it has ended.\n") != 0) {
        return 1;
      }
      const int status = guarded([&] {
        const NetworkOptions options{line.networkFiles, line.yearsFile, line.papersFile,
                                     line.keepFile,     line.top,       line.yearRange,
                                     line.asIs,         line.force};
        return importNetwork(options, std::cout, std::cerr);
      });
      std::cout.flush();
      return status;
    }
    case CommandLine::Action::Run:
      break;
  }
  return runProgram(givenAnswers(line));
}
