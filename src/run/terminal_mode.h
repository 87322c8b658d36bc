// The terminal's keyboard mode: raw input without echo and without keyboard
// signals (so Ctrl+C arrives as a byte), and the way back to the settings
// the terminal had, on every end of the run including fatal signals.
#pragma once

#include <termios.h>

namespace zephranol {

class RawTerminalMode {
 public:
  // Switches fd to raw mode when it is a terminal; otherwise does nothing.
  explicit RawTerminalMode(int fd);
  ~RawTerminalMode() { restore(); }
  RawTerminalMode(const RawTerminalMode&) = delete;
  RawTerminalMode& operator=(const RawTerminalMode&) = delete;

  bool active() const { return active_; }
  const termios& saved() const { return saved_; }
  void restore();

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

// On SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT: give the terminal its
// settings back and reset its colours, cursor and mouse reporting, then die
// of the signal as before. outFd is the terminal the screen is drawn on, or
// -1.
void installFatalSignalRestore(int keyboardFd, const termios& saved, int outFd);

// The escape sequences that undo what the program may have switched on:
// standard colour, cursor shown, mouse reporting off.
inline constexpr char kTerminalResetSequence[] = "\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?1006l";

}  // namespace zephranol
