// The terminal's keyboard mode: raw input without echo and without keyboard
// signals (so Ctrl+C and Ctrl+Z arrive as bytes), and the way back to the
// settings the terminal had, on every end of the run including fatal
// signals, and for the time the program is suspended.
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
  // Switches to raw mode again after restore (the program was continued).
  void enter();

 private:
  int fd_;
  bool usable_ = false;  // fd is a terminal whose settings were read
  bool active_ = false;
  termios saved_{};
};

// On every signal whose default is to end the process and that the run
// neither handles nor ignores itself (SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF,
// SIGUSR1, SIGUSR2, SIGIO; SIGXFSZ stays ignored, see break_signal.h): give
// the terminal its settings back and reset its colours, cursor and mouse
// reporting, then die of the signal as before.
// keyboardFd is the terminal in raw mode, or -1; outFd the terminal the
// screen is drawn on with escape sequences, or -1.
void installFatalSignalRestore(int keyboardFd, const termios& saved, int outFd);

// The escape sequences that undo what the program may have switched on:
// standard colour, cursor shown, mouse reporting off.
inline constexpr char kTerminalResetSequence[] = "\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?1006l";

}  // namespace zephranol
