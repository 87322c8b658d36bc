// A run on a virtual console: scripted keys, recorded output, a scratch
// directory, and a file system whose next opens or appends can be made to
// fail. The console's tests run it with the console's services alone
// (ConsoleContext); the run sequence's with the whole RunContext.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "console/answer_prompt.h"
#include "console/console.h"
#include "console/error_handler.h"
#include "console/transcript.h"
#include "console/unrecoverable_failure.h"
#include "core/error_channel.h"
#include "core/file_system.h"
#include "core/run_variables.h"
#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"
#include "support/virtual_console_backend.h"

namespace zephranol {

// The services of a run that the console layer has, wired as RunContext
// wires them; without tables a name at a prompt is a run variable.
struct ConsoleContext {
  ConsoleContext(FileSystem& fileSystem, ConsoleBackend& backend)
      : files(fileSystem),
        transcript(errors, fileSystem),
        console(backend, errors, transcript),
        prompts(console, errors) {
    installDefaultErrorHandler(errors, console);
    installUnrecoverableEnd(errors, console, transcript, files);
    errors.installCancelPoll([this] { console.pollKeyboard(); });
  }
  ConsoleContext(const ConsoleContext&) = delete;
  ConsoleContext& operator=(const ConsoleContext&) = delete;

  NameResolver nameResolver() {
    return [this](const std::string& name) { return vars.read(errors, name); };
  }

  FileSystem& files;
  ErrorChannel errors;
  RunVariables vars;
  Transcript transcript;
  Console console;
  AnswerPrompt prompts;
};

template <class Context>
struct VirtualRunOf {
  explicit VirtualRunOf(int rows = 25, int cols = 80, bool stream = false, int startRow = 0,
                      int startCol = 0)
      : backend(started(VirtualConsoleBackend(rows, cols, stream), startRow, startCol)),
        ctx(files, backend) {}

  std::string path(const std::string& name) const { return dir.file(name); }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string row(int r) const {
    std::string s(ctx.console.grid().rowText(r));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  static VirtualConsoleBackend started(VirtualConsoleBackend b, int row, int col) {
    b.setStart(row, col);
    return b;
  }
  testsupport::FaultyFileSystem files;
  VirtualConsoleBackend backend;
  Context ctx;
  testsupport::ScratchDir dir;
};

using VirtualRun = VirtualRunOf<ConsoleContext>;

}  // namespace zephranol
