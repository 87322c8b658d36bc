// The process's own terminal or streams as the console.
#include "run/posix_console_backend.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zephranol {

namespace {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
constexpr int kStreamRows = 25;
constexpr int kStreamCols = 80;
constexpr std::size_t kStreamFlushSize = 64 * 1024;
constexpr std::size_t kReadChunk = 4096;
constexpr int kCursorReportWaitMs = 300;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes; the rest stays in the view for the next round.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, -1);
        continue;
      }
      return;  // console write failures are ignored
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The terminal takes UTF-8 unless the locale names another character set.
bool localeIsUtf8() {
  // The order is that of the C library: the first variable that is set and not empty decides
  // alone. LC_ALL=C therefore gives false even when LANG names UTF-8.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    std::string s(v);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
  }
  return true;
}

// Finds ESC [ row ; col R in bytes; removes it and returns true.
bool takeCursorReport(std::string& bytes, int& row, int& col) {
  // Typed keys may surround the report, so every ESC [ is tried as its start. "a", ESC [ 12 ; 5 R,
  // "b" gives row 11 and column 4, counted from 0, and leaves "ab".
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
    // A report that has arrived only in part ends without its R and is left in place; the caller
    // reads more and searches the joined bytes again.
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

PosixConsoleBackend::PosixConsoleBackend()
    : ttyIn_(isatty(kStdin) == 1),
      ttyOut_(isatty(kStdout) == 1),
      utf8_(localeIsUtf8()),
      rawMode_(kStdin) {
  if (ttyOut_) {
    winsize ws{};
    if (ioctl(kStdout, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
    // The renderer exists only when standard output is a terminal, so the other methods test
    // ttyOut_ before they use it.
    renderer_ = std::make_unique<TerminalRenderer>(rows_, cols_, utf8_);
    startRow_ = rows_ - 1;  // without an answer: as if the shell left it at the bottom
    askCursorPosition();
  } else {
    rows_ = kStreamRows;
    cols_ = kStreamCols;
  }
  // This comes after raw mode is set up, because the handlers need the saved settings; -1 stands
  // for a side that is no terminal to restore.
  installFatalSignalRestore(rawMode_.active() ? kStdin : -1, rawMode_.saved(),
                            ttyOut_ ? kStdout : -1);
}

PosixConsoleBackend::~PosixConsoleBackend() { restore(); }

void PosixConsoleBackend::askCursorPosition() {
  // Without raw mode the terminal would hold the answer back until Enter and could echo it, so the
  // default start position stays.
  if (!ttyIn_ || !rawMode_.active()) return;
  writeAll(kStdout, "\x1b[6n");
  // One deadline covers the whole wait, so keys typed meanwhile do not prolong it.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorReportWaitMs);
  for (;;) {
    int row = 0;
    int col = 0;
    if (takeCursorReport(earlyInput_, row, col)) {
      // The answer is held to the grid: row index 30 on 25 rows becomes 24.
      startRow_ = std::min(std::max(row, 0), rows_ - 1);
      startCol_ = std::min(std::max(col, 0), cols_ - 1);
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{kStdin, POLLIN, 0};
    // A timeout and an interrupted poll both go round again, where the remaining time decides
    // whether to give up.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[kReadChunk];
    ssize_t n = ::read(kStdin, buf, sizeof buf);
    if (n <= 0) return;
    earlyInput_.append(buf, static_cast<std::size_t>(n));
  }
}

void PosixConsoleBackend::flushStream() {
  if (streamBuffer_.empty()) return;
  writeAll(kStdout, streamBuffer_);
  streamBuffer_.clear();
}

void PosixConsoleBackend::writeStream(std::string_view bytes) {
  // On a terminal the output is shown by present from the grid, so the byte stream is dropped
  // here.
  if (ttyOut_) return;
  streamBuffer_ += bytes;
  // Smaller amounts stay in the buffer until present, writeError (through present) or restore
  // flushes them.
  if (streamBuffer_.size() >= kStreamFlushSize) flushStream();
}

void PosixConsoleBackend::present(ScreenGrid& grid) {
  if (!ttyOut_) {
    flushStream();
    return;
  }
  const std::string& out = renderer_->update(grid);
  if (!out.empty()) writeAll(kStdout, out);
}

void PosixConsoleBackend::writeError(std::string_view text, ScreenGrid& grid) {
  // Earlier output goes out first, which keeps the order and puts the terminal's cursor where the
  // grid has it before the error text lands there.
  present(grid);
  writeAll(kStderr, text);
  if (ttyOut_ && isatty(kStderr) == 1) {
    // The text went to the screen at the cursor: the model follows it.
    grid.render(text);
    // Without this the next update would scroll and draw the same text a second time.
    renderer_->assumeDrawn(grid);
  }
}

InputStatus PosixConsoleBackend::readInput(std::string& out, int timeoutMs) {
  // Keys typed while the cursor report was awaited came first, so they are handed out before
  // anything new is read, without waiting.
  if (!earlyInput_.empty()) {
    out += earlyInput_;
    earlyInput_.clear();
    return InputStatus::Data;
  }
  if (inputEnded_) return InputStatus::EndOfInput;
  pollfd p{kStdin, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready <= 0) return InputStatus::Timeout;  // also EINTR: the caller looks at the flags
  char buf[kReadChunk];
  const ssize_t n = ::read(kStdin, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputStatus::Timeout;
  if (n <= 0) {
    // The end is remembered: later calls report it at once instead of polling and reading again.
    inputEnded_ = true;
    return InputStatus::EndOfInput;
  }
  out.append(buf, static_cast<std::size_t>(n));
  return InputStatus::Data;
}

void PosixConsoleBackend::setMouseReporting(bool on) {
  // Mouse reports arrive on standard input, so both sides must be terminals. A request for the
  // state already set sends nothing.
  if (!ttyOut_ || !ttyIn_ || on == mouseOn_) return;
  mouseOn_ = on;
  writeAll(kStdout, on ? "\x1b[?1000h\x1b[?1006h" : "\x1b[?1000l\x1b[?1006l");
}

void PosixConsoleBackend::restore() {
  // The destructor calls this too, so after an explicit restore the second call must do nothing.
  if (restored_) return;
  restored_ = true;
  flushStream();
  if (ttyOut_) writeAll(kStdout, kTerminalResetSequence);
  rawMode_.restore();
}

}  // namespace zephranol
