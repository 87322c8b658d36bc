// The terminal's writer thread.
#include "run/console/terminal_writer.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace zephranol {

namespace {

// False when the terminal takes no more bytes.
bool writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal or a full non-blocking descriptor is no failure. EINTR tries again at once, while
      // EAGAIN first sleeps in poll until the terminal takes bytes, so the loop does not spin.
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, -1);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

TerminalWriter::TerminalWriter(int fd, std::size_t limit) : fd_(fd), limit_(limit) {
  // The thread inherits the signal mask: every signal blocked while it starts.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  // The mask is set before the thread exists, so there is no moment at which a signal could be
  // delivered to it. The calling thread gets its own mask back right after.
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TerminalWriter::~TerminalWriter() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set under mu_, so that run cannot test its condition, miss the change and then sleep through
    // the notification.
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void TerminalWriter::write(std::string_view bytes) {
  if (bytes.empty()) return;
  std::unique_lock<std::mutex> lock(mu_);
  // The test looks at what waits before the append, and a call is queued whole: with a limit of
  // 100 and 99 bytes waiting, 50 more make 149.
  room_.wait(lock, [this] { return waiting_.size() < limit_ || failed_; });
  if (failed_) return;
  waiting_.append(bytes);
  lock.unlock();
  work_.notify_one();
}

void TerminalWriter::drain() {
  std::unique_lock<std::mutex> lock(mu_);
  // An empty waiting_ is not enough, because run may still be writing the bytes it took; writing_
  // covers that time.
  room_.wait(lock, [this] { return (waiting_.empty() && !writing_) || failed_; });
}

bool TerminalWriter::failed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failed_;
}

void TerminalWriter::run() {
  std::string taken;
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    work_.wait(lock, [this] { return !waiting_.empty() || ending_; });
    if (waiting_.empty()) return;  // ending, and all written
    // The swap takes all waiting bytes in one step, so the slow write runs without the lock and
    // write can queue more meanwhile.
    taken.swap(waiting_);
    waiting_.clear();
    writing_ = true;
    lock.unlock();
    room_.notify_all();
    const bool ok = writeAllTo(fd_, taken);
    taken.clear();
    lock.lock();
    writing_ = false;
    if (!ok) {
      failed_ = true;
      waiting_.clear();
    }
    room_.notify_all();
    if (failed_) {
      // Nothing more is written; the end is still awaited.
      work_.wait(lock, [this] { return ending_; });
      return;
    }
  }
}

}  // namespace zephranol
