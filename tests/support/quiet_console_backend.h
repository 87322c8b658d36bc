// A console nobody looks at, for tests and benchmarks of the phases: output
// is dropped and no key ever comes (a key wait times out, the input never
// ends), so only the error handler decides how a run goes on.
#pragma once

#include <string>
#include <string_view>

#include "console/console_backend.h"

namespace zephranol {

class QuietConsoleBackend final : public ConsoleBackend {
 public:
  int rows() const override { return 25; }
  int cols() const override { return 80; }
  int startRow() const override { return 0; }
  int startCol() const override { return 0; }
  bool streamOutput() const override { return true; }
  bool utf8Keys() const override { return false; }
  void writeStream(std::string_view) override {}
  void present(ScreenGrid&) override {}
  void writeError(std::string_view, ScreenGrid&) override {}
  InputStatus readInput(std::string&, int, std::size_t) override { return InputStatus::Timeout; }
  void setMouseReporting(bool) override {}
  void restore() override {}
};

}  // namespace zephranol
