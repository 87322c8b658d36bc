// The real console: standard input, output and error of the process.
//
// Standard input a terminal: raw keys, UTF-8 characters mapped to code page
// 437. Otherwise every byte is a key.
// Standard output a terminal: the grid is the terminal's size, starts at the
// cursor the shell left (asked with ESC [ 6 n, answered ESC [ r ; c R), and
// is drawn by a TerminalRenderer. Otherwise the console output is written as
// its byte stream, buffered, on an 80 by 25 grid.
#pragma once

#include <memory>
#include <string>

#include "run/console_backend.h"
#include "run/terminal_mode.h"
#include "run/terminal_renderer.h"

namespace zephranol {

class PosixConsoleBackend final : public ConsoleBackend {
 public:
  PosixConsoleBackend();
  ~PosixConsoleBackend() override;
  PosixConsoleBackend(const PosixConsoleBackend&) = delete;
  PosixConsoleBackend& operator=(const PosixConsoleBackend&) = delete;

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  int startRow() const override { return startRow_; }
  int startCol() const override { return startCol_; }
  bool streamOutput() const override { return !ttyOut_; }
  bool utf8Keys() const override { return ttyIn_ && utf8_; }

  void writeStream(std::string_view bytes) override;
  void present(ScreenGrid& grid) override;
  void writeError(std::string_view text, ScreenGrid& grid) override;
  InputStatus readInput(std::string& out, int timeoutMs) override;
  void setMouseReporting(bool on) override;
  void restore() override;

 private:
  void askCursorPosition();
  void flushStream();

  bool ttyIn_;
  bool ttyOut_;
  bool utf8_;
  int rows_ = 25;
  int cols_ = 80;
  int startRow_ = 0;
  int startCol_ = 0;
  RawTerminalMode rawMode_;
  std::unique_ptr<TerminalRenderer> renderer_;
  std::string streamBuffer_;
  std::string earlyInput_;  // keys that arrived with the cursor report
  bool inputEnded_ = false;
  bool mouseOn_ = false;
  bool restored_ = false;
};

}  // namespace zephranol
