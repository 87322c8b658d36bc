// A run on a virtual console: scripted keys, recorded output, a scratch
// directory, and a file system whose next opens or appends can be made to
// fail.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "run/file_system.h"
#include "run/run_context.h"
#include "run/virtual_console_backend.h"
#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"

namespace zephranol {

struct VirtualRun {
  explicit VirtualRun(int rows = 25, int cols = 80, bool stream = false, int startRow = 0,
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
  RunContext ctx;
  testsupport::ScratchDir dir;
};

}  // namespace zephranol
