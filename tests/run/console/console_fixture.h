// A run on a virtual console: scripted keys, recorded output, a scratch
// directory, and a file system whose next opens or appends can be made to
// fail. The console's tests run it with the console's services alone
// (ConsoleContext); the run sequence's with the whole RunContext.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "run/console/answer_prompt.h"
#include "run/console/console.h"
#include "run/console/error_handler.h"
#include "run/console/transcript.h"
#include "run/console/unrecoverable_failure.h"
#include "run/console/virtual_console_backend.h"
#include "run/core/error_channel.h"
#include "run/core/file_system.h"
#include "run/core/run_variables.h"

namespace zephranol {

class FailingFileSystem final : public FileSystem {
 public:
  int failOpens = 0;  // how many of the next opens fail
  int error = 13;     // EACCES
  int failAppends = 0;             // how many of the next appends fail
  std::size_t appendedBeforeFailure = 0;  // bytes a failing append still writes
  int appendError = 28;            // ENOSPC
  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    if (failOpens > 0) {
      --failOpens;
      err = error;
      return nullptr;
    }
    auto inner = posixFileSystem().open(name, mode, err);
    if (!inner) return nullptr;
    return std::make_unique<Handle>(std::move(inner), *this);
  }
  int remove(const std::string& name) override { return posixFileSystem().remove(name); }
  bool exists(const std::string& name) override { return posixFileSystem().exists(name); }

 private:
  class Handle final : public FileHandle {
   public:
    Handle(std::unique_ptr<FileHandle> inner, FailingFileSystem& fs)
        : inner_(std::move(inner)), fs_(fs) {}
    IoStatus readAt(std::uint64_t o, void* d, std::size_t s) override { return inner_->readAt(o, d, s); }
    IoStatus writeAt(std::uint64_t o, const void* d, std::size_t s) override {
      return inner_->writeAt(o, d, s);
    }
    IoStatus append(const void* d, std::size_t s) override {
      if (fs_.failAppends == 0) return inner_->append(d, s);
      --fs_.failAppends;
      IoStatus done = inner_->append(d, std::min(s, fs_.appendedBeforeFailure));
      return {fs_.appendError, done.count};
    }
    IoStatus fileSize(std::uint64_t& s) override { return inner_->fileSize(s); }
    IoStatus truncate(std::uint64_t s) override { return inner_->truncate(s); }
    IoStatus sync() override { return inner_->sync(); }
    IoStatus close() override { return inner_->close(); }

   private:
    std::unique_ptr<FileHandle> inner_;
    FailingFileSystem& fs_;
  };
};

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
        ctx(files, backend) {
    dir = std::filesystem::temp_directory_path() /
          ("zephranol_run_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(dir);
  }
  ~VirtualRunOf() { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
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
  static int& counter() {
    static int n = 0;
    return n;
  }

  FailingFileSystem files;
  VirtualConsoleBackend backend;
  Context ctx;
  std::filesystem::path dir;
};

using VirtualRun = VirtualRunOf<ConsoleContext>;

}  // namespace zephranol
