// The self-pipe that wakes a waiting reader on a signal.
#include "console/signal_wake.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zephranol {

namespace {

// Set once before any handler that writes to it is installed.
int wakeRead = -1;
int wakeWrite = -1;

bool nonBlockingCloseOnExec(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
         fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

void openSignalWake() {
  if (wakeRead >= 0) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  if (!nonBlockingCloseOnExec(fds[0]) || !nonBlockingCloseOnExec(fds[1])) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  wakeRead = fds[0];
  wakeWrite = fds[1];
}

int signalWakeFd() { return wakeRead; }

void wakeFromSignal() {
  if (wakeWrite < 0) return;
  const int saved = errno;
  const char byte = 0;
  ssize_t ignored = write(wakeWrite, &byte, 1);  // a full pipe wakes the reader already
  (void)ignored;
  errno = saved;
}

void drainSignalWake() {
  if (wakeRead < 0) return;
  char buf[64];
  while (read(wakeRead, buf, sizeof buf) > 0) {
  }
}

}  // namespace zephranol
