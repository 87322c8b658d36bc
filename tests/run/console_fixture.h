// A run on a virtual console: scripted keys, recorded output, a scratch
// directory, and a file system whose next opens can be made to fail.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "run/file_system.h"
#include "run/run_context.h"
#include "run/virtual_console_backend.h"

namespace zephranol {

class FailingFileSystem final : public FileSystem {
 public:
  int failOpens = 0;  // how many of the next opens fail
  int error = 13;     // EACCES
  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    if (failOpens > 0) {
      --failOpens;
      err = error;
      return nullptr;
    }
    return posixFileSystem().open(name, mode, err);
  }
  int remove(const std::string& name) override { return posixFileSystem().remove(name); }
  bool exists(const std::string& name) override { return posixFileSystem().exists(name); }
};

struct VirtualRun {
  explicit VirtualRun(int rows = 25, int cols = 80, bool stream = false, int startRow = 0,
                      int startCol = 0)
      : backend(started(VirtualConsoleBackend(rows, cols, stream), startRow, startCol)),
        ctx(files, backend) {
    dir = std::filesystem::temp_directory_path() /
          ("zephranol_run_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(dir);
  }
  ~VirtualRun() { std::filesystem::remove_all(dir); }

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
  RunContext ctx;
  std::filesystem::path dir;
};

}  // namespace zephranol
