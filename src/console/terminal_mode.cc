// Raw keyboard mode and its restoration.
#include "console/terminal_mode.h"

#include <csignal>
#include <atomic>
#include <ctime>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace zephranol {

namespace {

// What a fatal-signal handler needs to give the terminal back. Written once,
// before the handlers are installed, and only read afterwards: a handler
// cannot be handed the console it would have to restore.
struct FatalRestore {
  int keyboardFd = -1;
  int outFd = -1;
  termios saved{};
};
FatalRestore fatalRestore;

// Two buffers, so that the one a handler may be reading is never the one
// being written: the thread that sets them (the run thread, or the writer
// thread while there is one) fills the other, then publishes its index.
std::string stopBytes[2];
std::atomic<int> stopBytesIndex{-1};  // -1: none

// The signal flags shared with a writer thread: it is writing frames; a
// fatal signal asks it to stop; it has stopped after a whole frame; the
// handler reads the stop bytes, which then stay as they are.
std::atomic<bool> writerBusy{false};
std::atomic<bool> stopAsked{false};
std::atomic<bool> writerStopped{false};
std::atomic<bool> stopBytesTaken{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read by a signal handler");

// How long a handler waits for the writer to finish its frame, looking
// every millisecond: a terminal that takes no bytes at all must not keep
// the process from ending.
constexpr int kWriterStopChecks = 500;
constexpr long kWriterStopCheckNs = 1000000;

// Whichever of the two comes second sees the other's flag: a writer that
// was idle looks at stopAsked before it writes, one that goes idle looks at
// it after.
void waitForWriter() {
  stopAsked.store(true);
  if (!writerBusy.load()) return;
  const timespec slice{0, kWriterStopCheckNs};
  for (int i = 0; i < kWriterStopChecks && !writerStopped.load(); ++i) nanosleep(&slice, nullptr);
}

extern "C" void onFatalSignal(int sig) {
  if (fatalRestore.outFd >= 0) waitForWriter();
  if (fatalRestore.keyboardFd >= 0) {
    tcsetattr(fatalRestore.keyboardFd, TCSANOW, &fatalRestore.saved);
  }
  if (fatalRestore.outFd >= 0) {
    stopBytesTaken.store(true);
    const int index = stopBytesIndex.load();
    if (index >= 0) {
      const std::string& bytes = stopBytes[index];
      ssize_t ignored = write(fatalRestore.outFd, bytes.data(), bytes.size());
      (void)ignored;
    }
    ssize_t ignored = write(fatalRestore.outFd, kTerminalResetSequence,
                            sizeof(kTerminalResetSequence) - 1);
    (void)ignored;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

RawTerminalMode::RawTerminalMode(int fd, Kind kind) : fd_(fd), kind_(kind) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  usable_ = true;
  enter();
}

void RawTerminalMode::enter() {
  if (!usable_ || active_) return;
  termios raw = saved_;
  if (kind_ == Kind::EchoOff) {
    raw.c_lflag &= ~(ECHO | ECHONL);  // typed keys would write over the screen
    // Ctrl+C and Ctrl+Z stay the terminal's signals, but without the
    // kernel's flush of the output the terminal has not read yet: that
    // would drop the lines on their way at a stop.
    raw.c_lflag |= NOFLSH;
    if (tcsetattr(fd_, TCSANOW, &raw) == 0) active_ = true;
    return;
  }
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP);  // bytes as typed
  raw.c_iflag &= ~(INLCR | IGNCR | ICRNL);             // Enter stays CR
  raw.c_iflag &= ~IXON;                                // Ctrl+S, Ctrl+Q are keys
  raw.c_lflag &= ~(ECHO | ECHONL);                     // the program echoes
  raw.c_lflag &= ~ICANON;                              // key by key
  raw.c_lflag &= ~ISIG;                                // Ctrl+C, Ctrl+Z arrive as bytes
  raw.c_lflag &= ~IEXTEN;                              // Ctrl+V is a key
  raw.c_oflag &= ~OPOST;                               // output bytes unchanged
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) == 0) active_ = true;
}

void RawTerminalMode::restore() {
  if (!active_) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  active_ = false;
}

void setFatalStopBytes(std::string_view bytes) {
  // Once a handler reads them, the buffer it reads stays as it is (the
  // writer thread fills the other one, and never again after this).
  if (stopBytesTaken.load()) return;
  if (bytes.empty()) {
    stopBytesIndex.store(-1);
    return;
  }
  const int next = stopBytesIndex.load() == 0 ? 1 : 0;
  stopBytes[next].assign(bytes);
  stopBytesIndex.store(next);
}

void setFatalStopWriterBusy(bool busy) {
  writerBusy.store(busy);
  if (!busy && stopAsked.load()) writerStopped.store(true);
}

bool fatalStopAsked() { return stopAsked.load(); }

void fatalStopReached() { writerStopped.store(true); }

void installFatalSignalRestore(int keyboardFd, const termios& saved, int outFd) {
  fatalRestore.keyboardFd = keyboardFd;
  fatalRestore.saved = saved;
  fatalRestore.outFd = outFd;
  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU,
                  SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGIO}) {
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace zephranol
