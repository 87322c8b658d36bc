// The real console: standard input, output and error of the process.
//
// Standard input a terminal: raw keys, UTF-8 characters mapped to code page
// 437, Ctrl+Z suspends. Otherwise every byte is a key; when standard output
// is the controlling terminal, that terminal (opened as /dev/tty) answers the
// cursor-position query and has its echo off while the program runs, so that
// typing does not write over the screen.
// Standard output a terminal that takes escape sequences: the screen. The
// grid is the terminal's size at the start, starts at the cursor the shell
// left (asked with ESC [ 6 n, answered ESC [ r ; c R), and is drawn by a
// TerminalRenderer; colours unless NO_COLOR is set. The window's size is
// looked at before each frame; after a resize the terminal is asked again
// where its cursor is, so that the renderer knows where its lines went.
// The frames reach the terminal through a TerminalWriter, so that the run
// goes on while the terminal draws; everything sent is written before the
// terminal is asked where its cursor is, before its modes change (a stop,
// the end of the run) and before standard error is written.
// Otherwise the plain byte stream: the console output as it is written,
// buffered, on an 80 by 25 grid, with the line form of the error dialog.
// That is the case when standard output is not a terminal, and for a plain
// terminal: TERM unset, empty or "dumb", or a terminal that does not answer
// the cursor-position query in time (its late answer is dropped as it
// arrives). Only the screen shows the progress line of a long phase, unless
// ZEPHRANOL_PROGRESS is 0.
#pragma once

#include <memory>
#include <string>

#include "console/console_backend.h"
#include "core/run_settings.h"
#include "console/terminal_mode.h"
#include "console/terminal_renderer.h"
#include "console/terminal_writer.h"

namespace zephranol {

class PosixConsoleBackend final : public ConsoleBackend {
 public:
  explicit PosixConsoleBackend(const RunSettings& settings);
  ~PosixConsoleBackend() override;
  PosixConsoleBackend(const PosixConsoleBackend&) = delete;
  PosixConsoleBackend& operator=(const PosixConsoleBackend&) = delete;

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  int startRow() const override { return startRow_; }
  int startCol() const override { return startCol_; }
  bool streamOutput() const override { return !screen_; }
  bool utf8Keys() const override { return ttyIn_ && utf8_; }

  void writeStream(std::string_view bytes) override;
  void present(ScreenGrid& grid) override;
  void writeError(std::string_view text, ScreenGrid& grid) override;
  InputStatus readInput(std::string& out, int timeoutMs, std::size_t maxBytes) override;
  bool keysWaitForRoom() const override { return !ttyIn_; }
  void setMouseReporting(bool on) override;
  void restore() override;
  bool showOverlay(std::string_view text, ScreenGrid& grid) override;
  void hideOverlay(ScreenGrid& grid) override;
  int windowCols() const override;
  bool jobControl() const override { return keyboardRaw_; }
  bool takeSuspendRequest() override;
  void suspend(ScreenGrid& view, ScreenGrid& grid) override;
  void setStopView(const ScreenGrid* view) override;
  bool serviceSignals(ScreenGrid& grid) override;

 private:
  // Asks the terminal fd for the cursor; keys that arrive with the answer
  // are appended to early.
  bool askCursorPosition(int fd, std::string& early);
  // Asks the terminal where its cursor is and waits up to waitMs for the
  // answer on fd.
  bool askCursor(int fd, std::string& early, int& row, int& col, int waitMs);
  bool askCursorRow(int& row);
  void followWindowSize();
  // Opens the controlling terminal when it is the terminal of standard
  // output (standard input being no terminal): true when it answered where
  // the cursor is, its echo then off.
  bool takeControllingTerminal();
  void giveTerminalBack();
  void takeTerminalModeAgain();
  void flushStream();
  void send(std::string_view bytes);
  void settle();
  void setStopBytes(std::string_view bytes);
  void writeTerminal(std::string_view bytes);
  void takeTerminalAgain(ScreenGrid& grid);
  void noteStopLineBreak();

  bool ttyIn_;
  bool ttyOut_;
  bool utf8_;
  bool screen_ = false;      // drawn with escape sequences
  bool keyboardRaw_ = false;  // the keyboard is a terminal in raw mode
  bool atLineStart_ = true;   // the terminal's cursor is at column 0
  int rows_ = 25;
  int cols_ = 80;
  int startRow_ = 0;
  int startCol_ = 0;
  RawTerminalMode rawMode_;
  int ttyFd_ = -1;  // the controlling terminal, opened when input is a pipe
  std::unique_ptr<RawTerminalMode> ttyMode_;
  std::unique_ptr<TerminalRenderer> renderer_;
  std::unique_ptr<TerminalWriter> writer_;  // a screen's bytes, on their own thread
  std::string streamBuffer_;
  std::string earlyInput_;  // keys that arrived with the cursor report
  bool inputEnded_ = false;
  bool mouseOn_ = false;
  bool restored_ = false;
  bool stopViewSet_ = false;      // a fatal signal's bytes show a view of the screen
  bool stopAtLineStart_ = true;   // what the fatal signal's bytes were set for
  bool progressWanted_ = true;  // ZEPHRANOL_PROGRESS=0 turns the progress line off
};

}  // namespace zephranol
