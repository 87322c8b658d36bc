// The process's own terminal or streams as the console.
#include "console/posix_console_backend.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/signal_wake.h"
#include "console/whole_write.h"
#include "console/terminal_signals.h"

namespace zephranol {

namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
constexpr int kStreamRows = 25;
constexpr int kStreamCols = 80;
constexpr std::size_t kStreamFlushSize = 64 * 1024;
constexpr std::size_t kReadChunk = 4096;
// How long a terminal has to answer the cursor-position query before it is
// taken for a plain one.
constexpr int kCursorReportWaitMs = 500;
// After a resize the terminal is known to answer; a busy one may take long.
constexpr int kResizeReportWaitMs = 3000;
// How many times the cursor is asked while the window keeps changing.
constexpr int kResizeAsks = 4;
constexpr std::string_view kLineBreak = "\r\n";

// Console write failures are ignored: a closed terminal is no reason to
// stop a run that writes its results to files.
void writeAll(int fd, std::string_view bytes) { writeWhole(fd, bytes); }

// A terminal that takes escape sequences: TERM names one.
bool capableTerminal(const RunSettings& settings) {
  return !settings.term.empty() && settings.term != "dumb";
}

bool windowSize(int& rows, int& cols) {
  winsize ws{};
  if (ioctl(kStdout, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// Finds ESC [ row ; col R in bytes; removes it and returns true.
bool takeCursorReport(std::string& bytes, int& row, int& col) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    std::size_t j = i + 2;
    int n[2] = {0, 0};
    int index = 0;
    bool digits = false;
    for (; j < bytes.size(); ++j) {
      const char c = bytes[j];
      if (c >= '0' && c <= '9') {
        n[index] = n[index] * 10 + (c - '0');
        digits = true;
      } else if (c == ';' && index == 0) {
        index = 1;
      } else {
        break;
      }
    }
    if (j < bytes.size() && bytes[j] == 'R' && index == 1 && digits) {
      row = n[0] - 1;
      col = n[1] - 1;
      bytes.erase(i, j + 1 - i);
      return true;
    }
  }
  return false;
}

}  // namespace

PosixConsoleBackend::PosixConsoleBackend(const RunSettings& settings)
    : ttyIn_(isatty(kStdin) == 1),
      ttyOut_(isatty(kStdout) == 1),
      utf8_(settings.utf8Locale),
      rawMode_(kStdin),
      progressWanted_(settings.progressLine) {
  keyboardRaw_ = rawMode_.active();
  rows_ = kStreamRows;
  cols_ = kStreamCols;
  if (ttyOut_ && capableTerminal(settings)) {
    // The terminal of standard output, when it is the controlling one and
    // the program runs in its foreground (a background job that set its
    // modes or read from it would be stopped).
    if (!ttyIn_ && tcgetsid(kStdout) == getsid(0) && tcgetpgrp(kStdout) == getpgrp()) {
      ttyFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    int rows = 0;
    int cols = 0;
    if (windowSize(rows, cols)) {
      rows_ = rows;
      cols_ = cols;
    }
    // Without a terminal to read the answer from, as if the shell left the
    // cursor at the bottom.
    startRow_ = rows_ - 1;
    if (ttyIn_) {
      screen_ = !keyboardRaw_ || askCursorPosition(kStdin, earlyInput_);
    } else {
      screen_ = ttyFd_ < 0 ? true : takeControllingTerminal();
    }
    if (screen_) {
      renderer_ = std::make_unique<TerminalRenderer>(rows_, cols_, utf8_, settings.colours);
      // A system that will not start the thread (a process or address-space
      // limit) leaves the run to write its frames itself.
      try {
        writer_ = std::make_unique<TerminalWriter>(kStdout);
      } catch (const std::system_error&) {
        writer_.reset();
      } catch (const std::bad_alloc&) {
        writer_.reset();
      }
    } else {
      rows_ = kStreamRows;
      cols_ = kStreamCols;
      startRow_ = startCol_ = 0;
    }
  }
  if (ttyMode_ && ttyMode_->active()) {
    installFatalSignalRestore(ttyFd_, ttyMode_->saved(), screen_ ? kStdout : -1);
  } else {
    installFatalSignalRestore(keyboardRaw_ ? kStdin : -1, rawMode_.saved(),
                              screen_ ? kStdout : -1);
  }
}

PosixConsoleBackend::~PosixConsoleBackend() {
  restore();
  if (ttyFd_ >= 0) ::close(ttyFd_);
}

bool PosixConsoleBackend::takeControllingTerminal() {
  bool answered = false;
  {
    // Key by key for the time of the question: the answer has no line end.
    RawTerminalMode asking(ttyFd_);
    std::string typed;  // the keys come from the pipe: what is typed meanwhile is dropped
    answered = asking.active() && askCursorPosition(ttyFd_, typed);
  }
  if (answered) ttyMode_ = std::make_unique<RawTerminalMode>(ttyFd_, RawTerminalMode::Kind::EchoOff);
  return answered;
}

bool PosixConsoleBackend::askCursorPosition(int fd, std::string& early) {
  int row = 0;
  int col = 0;
  if (!askCursor(fd, early, row, col, kCursorReportWaitMs)) return false;
  startRow_ = std::min(std::max(row, 0), rows_ - 1);
  startCol_ = std::min(std::max(col, 0), cols_ - 1);
  return true;
}

// Bytes for the screen, after those sent before.
void PosixConsoleBackend::send(std::string_view bytes) {
  if (writer_) {
    writer_->write(bytes);
  } else {
    writeAll(kStdout, bytes);
  }
}

// Everything sent so far is on the terminal.
void PosixConsoleBackend::settle() {
  if (writer_) writer_->drain();
}

bool PosixConsoleBackend::askCursor(int fd, std::string& early, int& row, int& col, int waitMs) {
  settle();
  writeAll(kStdout, "\x1b[6n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (takeCursorReport(early, row, col)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[kReadChunk];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    early.append(buf, static_cast<std::size_t>(n));
  }
}

void PosixConsoleBackend::flushStream() {
  if (streamBuffer_.empty()) return;
  writeTerminal(streamBuffer_);
  streamBuffer_.clear();
}

// Standard output; on a terminal, notes whether the cursor is left at the
// start of a line.
void PosixConsoleBackend::writeTerminal(std::string_view bytes) {
  if (bytes.empty()) return;
  writeAll(kStdout, bytes);
  if (!screen_) atLineStart_ = bytes.back() == '\n' || bytes.back() == '\r';
}

void PosixConsoleBackend::writeStream(std::string_view bytes) {
  if (screen_) return;
  streamBuffer_ += bytes;
  if (streamBuffer_.size() >= kStreamFlushSize) flushStream();
}

void PosixConsoleBackend::present(ScreenGrid& grid) {
  if (!screen_) {
    flushStream();
    return;
  }
  // A frame is drawn for the window as it is now: the size is looked at
  // before each one, as the signal may come late.
  int rows = 0;
  int cols = 0;
  const bool resized = windowSize(rows, cols) &&
                       (rows != renderer_->windowRows() || cols != renderer_->windowCols());
  if (takeWindowChange() || resized) followWindowSize();
  send(renderer_->update(grid));
  atLineStart_ = grid.cursorCol() == 0;
  if (!stopViewSet_ && atLineStart_ != stopAtLineStart_) noteStopLineBreak();
}

// A signal that ends the program leaves the shell's next line on a line of
// its own too: the bytes it writes end the line the cursor is on.
void PosixConsoleBackend::noteStopLineBreak() {
  stopAtLineStart_ = atLineStart_;
  setStopBytes(atLineStart_ ? std::string_view{} : kLineBreak);
}

void PosixConsoleBackend::writeError(std::string_view text, ScreenGrid& grid) {
  present(grid);
  settle();
  writeAll(kStderr, text);
  if (!ttyOut_ || isatty(kStderr) != 1 || text.empty()) return;
  if (screen_) {
    // The text went to the screen at the cursor: the model follows it.
    grid.render(text);
    renderer_->assumeDrawn(grid);
    atLineStart_ = grid.cursorCol() == 0;
  } else {
    atLineStart_ = text.back() == '\n' || text.back() == '\r';
  }
}

InputStatus PosixConsoleBackend::readInput(std::string& out, int timeoutMs,
                                           std::size_t maxBytes) {
  if (!earlyInput_.empty()) {
    out += earlyInput_;
    earlyInput_.clear();
    return InputStatus::Data;
  }
  if (inputEnded_) return InputStatus::EndOfInput;
  if (maxBytes == 0) return InputStatus::Timeout;
  // A signal ends the wait at once, whichever thread took it: the caller
  // looks at the flags.
  pollfd p[2] = {{kStdin, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
  const nfds_t watched = p[1].fd >= 0 ? 2 : 1;
  const int ready = ::poll(p, watched, timeoutMs);
  if (ready <= 0) return InputStatus::Timeout;  // also EINTR
  if (watched == 2 && p[1].revents != 0) drainSignalWake();
  if (p[0].revents == 0) return InputStatus::Timeout;
  char buf[kReadChunk];
  const ssize_t n = ::read(kStdin, buf, std::min(sizeof buf, maxBytes));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputStatus::Timeout;
  if (n <= 0) {
    inputEnded_ = true;
    return InputStatus::EndOfInput;
  }
  out.append(buf, static_cast<std::size_t>(n));
  return InputStatus::Data;
}

bool PosixConsoleBackend::showOverlay(std::string_view text, ScreenGrid& grid) {
  if (!screen_ || !progressWanted_) return false;
  send(renderer_->drawOverlay(text, grid));
  return true;
}

void PosixConsoleBackend::hideOverlay(ScreenGrid& grid) {
  if (screen_) send(renderer_->removeOverlay(grid));
}

void PosixConsoleBackend::setMouseReporting(bool on) {
  if (!screen_ || !ttyIn_ || on == mouseOn_) return;
  mouseOn_ = on;
  send(on ? "\x1b[?1000h\x1b[?1006h" : "\x1b[?1000l\x1b[?1006l");
}

void PosixConsoleBackend::restore() {
  if (restored_) return;
  restored_ = true;
  flushStream();
  if (screen_) send(kTerminalResetSequence);
  // The shell's prompt starts on a line of its own; the line break goes to
  // the terminal, never into the bytes of standard error.
  if (ttyOut_ && !atLineStart_) send(kLineBreak);
  writer_.reset();  // all of it written before the terminal is given back
  giveTerminalBack();
  setFatalStopBytes({});
}

int PosixConsoleBackend::windowCols() const {
  return screen_ ? renderer_->windowCols() : cols_;
}

bool PosixConsoleBackend::takeSuspendRequest() { return zephranol::takeSuspendRequest(); }

void PosixConsoleBackend::giveTerminalBack() {
  settle();
  rawMode_.restore();
  if (ttyMode_) ttyMode_->restore();
}

void PosixConsoleBackend::takeTerminalModeAgain() {
  settle();
  if (keyboardRaw_) rawMode_.enter();
  if (ttyMode_) ttyMode_->enter();
}

void PosixConsoleBackend::setStopView(const ScreenGrid* view) {
  if (!screen_) return;
  stopViewSet_ = view != nullptr;
  if (view == nullptr) {
    noteStopLineBreak();
    return;
  }
  // Drawn by a copy of the renderer, so that what it knows of the terminal
  // stays true; CAN first ends an escape sequence a signal may have cut.
  TerminalRenderer renderer = *renderer_;
  ScreenGrid beneath = *view;
  std::string bytes = "\x18";
  bytes += renderer.removeOverlay(beneath);
  bytes += renderer.update(beneath);
  if (beneath.cursorCol() != 0) bytes += kLineBreak;
  setStopBytes(bytes);
}

// The bytes a fatal signal writes fit the terminal once what was sent
// before them is written: with a writer they wait in its queue until then.
void PosixConsoleBackend::setStopBytes(std::string_view bytes) {
  if (writer_) {
    writer_->setStopBytes(bytes);
  } else {
    setFatalStopBytes(bytes);
  }
}

void PosixConsoleBackend::suspend(ScreenGrid& view, ScreenGrid& grid) {
  flushStream();
  const bool mouse = mouseOn_;
  if (screen_) {
    if (renderer_->overlayShown()) send(renderer_->removeOverlay(view));
    present(view);
    send(renderer_->leaveForStop(view));
    send(kTerminalResetSequence);
    mouseOn_ = false;
  }
  giveTerminalBack();
  int terminal = ttyFd_;
  if (ttyIn_) terminal = kStdin;
  if (terminal < 0 && ttyOut_) terminal = kStdout;
  stopProcess(terminal);
  takeContinued();  // this very continue is handled here
  takeTerminalAgain(grid);
  if (mouse) setMouseReporting(true);
}

// After a stop: raw mode again, and the screen drawn from the grid at the
// window's size now, from where the shell left its cursor: the shell's lines
// stay, and so do the program's lines above them (also when the window was
// resized meanwhile: the terminal has moved them itself).
void PosixConsoleBackend::takeTerminalAgain(ScreenGrid& grid) {
  takeTerminalModeAgain();
  if (!screen_) return;
  takeWindowChange();  // the size is looked at now, whatever changed it
  int rows = 0;
  int cols = 0;
  int row = -1;
  if (windowSize(rows, cols) && askCursorRow(row)) {
    renderer_->resumeBelow(rows, cols, row, grid);
  } else {
    if (rows > 0 && (rows != renderer_->windowRows() || cols != renderer_->windowCols())) {
      renderer_->setWindowSize(rows, cols);
    }
    renderer_->invalidate();
  }
  if (mouseOn_) send("\x1b[?1000h\x1b[?1006h");
  present(grid);
}

bool PosixConsoleBackend::serviceSignals(ScreenGrid& grid) {
  bool drew = false;
  if (takeContinued()) {
    takeTerminalAgain(grid);
    drew = true;
  }
  if (takeWindowChange() && screen_) {
    followWindowSize();
    present(grid);
    drew = true;
  }
  return drew;
}

// The terminal has moved its lines to fit the new window; where its cursor
// now stands tells the renderer where the grid went. The question goes
// where the answer can be read: the keyboard in raw mode, or the
// controlling terminal when the keys come from a pipe.
void PosixConsoleBackend::followWindowSize() {
  int rows = 0;
  int cols = 0;
  if (!windowSize(rows, cols)) return;
  int row = -1;
  bool answered = false;
  // Resizes come in bursts (a pane split and closed again): the answer
  // counts only if the window kept its size while it was asked.
  for (int attempt = 0; attempt < kResizeAsks; ++attempt) {
    answered = askCursorRow(row);
    int nowRows = 0;
    int nowCols = 0;
    const bool signalled = takeWindowChange();
    const bool moved =
        windowSize(nowRows, nowCols) && (nowRows != rows || nowCols != cols);
    if (!signalled && !moved) break;
    rows = nowRows > 0 ? nowRows : rows;
    cols = nowCols > 0 ? nowCols : cols;
    answered = false;
  }
  renderer_->setWindowSize(rows, cols, answered ? row : -1);
}

// Where the terminal's cursor stands now, asked where the answer can be read.
bool PosixConsoleBackend::askCursorRow(int& row) {
  int col = 0;
  if (ttyIn_ && keyboardRaw_) return askCursor(kStdin, earlyInput_, row, col, kResizeReportWaitMs);
  if (!ttyMode_ || !ttyMode_->active()) return false;
  // Key by key for the time of the question, echo off again after it.
  settle();
  RawTerminalMode asking(ttyFd_);
  std::string typed;  // the keys come from the pipe: what is typed meanwhile is dropped
  return asking.active() && askCursor(ttyFd_, typed, row, col, kResizeReportWaitMs);
}

}  // namespace zephranol
