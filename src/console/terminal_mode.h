// The terminal's keyboard mode: raw input without echo and without keyboard
// signals (so Ctrl+C and Ctrl+Z arrive as bytes), and the way back to the
// settings the terminal had, on every end of the run including fatal
// signals, and for the time the program is suspended.
#pragma once

#include <string_view>
#include <termios.h>

namespace zephranol {

class RawTerminalMode {
 public:
  // Raw: the keys are read from the terminal. EchoOff: the keys come from
  // elsewhere (a pipe) and the terminal only shows the screen, so typing
  // must not write over it; Ctrl+C and Ctrl+Z stay the terminal's signals.
  enum class Kind { Raw, EchoOff };
  // Switches fd to the mode when it is a terminal; otherwise does nothing.
  explicit RawTerminalMode(int fd, Kind kind = Kind::Raw);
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
  Kind kind_;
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

// Bytes a fatal signal's handler writes to outFd before the reset sequence,
// so that the terminal is given back without what was drawn over the screen
// (the progress line, the error dialog's box); empty: nothing. One thread
// calls this: the writer thread while there is one, else the run thread;
// the handler reads the bytes last set complete.
void setFatalStopBytes(std::string_view bytes);

// A writer thread (TerminalWriter) owns the screen's bytes: a fatal signal's
// handler first asks it to stop (fatalStopAsked turns true) and, when it is
// busy writing (setFatalStopWriterBusy), waits a bounded time until it has
// stopped (fatalStopReached, or going idle): it finishes the frame it writes
// and writes nothing more, so that the bytes the handler writes follow a
// whole frame and fit what the terminal shows.
void setFatalStopWriterBusy(bool busy);
bool fatalStopAsked();
void fatalStopReached();

// The escape sequences that undo what the program may have switched on:
// standard colour, cursor shown, mouse reporting off, the wrap at the last
// column on.
inline constexpr char kTerminalResetSequence[] =
    "\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?1006l\x1b[?7h";

}  // namespace zephranol
