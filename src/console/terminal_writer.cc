// The terminal's writer thread.
#include "console/terminal_writer.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

#include "console/terminal_mode.h"
#include "console/whole_write.h"

namespace zephranol {

namespace {

// Room of written frames kept for the next ones: a frame as large as a
// burst of scrolled lines would otherwise take fresh memory each time.
constexpr std::size_t kSpareFrames = 4;

}  // namespace

TerminalWriter::TerminalWriter(int fd, std::size_t limit) : fd_(fd), limit_(limit) {
  // The thread inherits the signal mask: every signal blocked while it starts.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TerminalWriter::~TerminalWriter() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void TerminalWriter::write(std::string_view bytes) {
  if (bytes.empty()) return;
  std::unique_lock<std::mutex> lock(mu_);
  room_.wait(lock, [this] { return waitingBytes_ < limit_ || failed_; });
  if (failed_) return;
  std::string frame;
  if (!spare_.empty()) {
    frame = std::move(spare_.back());
    spare_.pop_back();
  }
  frame.assign(bytes);
  waiting_.push_back({std::move(frame), false});
  waitingBytes_ += bytes.size();
  lock.unlock();
  work_.notify_one();
}

void TerminalWriter::setStopBytes(std::string_view bytes) {
  std::unique_lock<std::mutex> lock(mu_);
  if (failed_) return;
  waiting_.push_back({std::string(bytes), true});
  lock.unlock();
  work_.notify_one();
}

void TerminalWriter::drain() {
  std::unique_lock<std::mutex> lock(mu_);
  room_.wait(lock, [this] { return (waiting_.empty() && !writing_) || failed_; });
}

bool TerminalWriter::failed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failed_;
}

bool TerminalWriter::writeItems(std::deque<Item>& items) {
  for (const Item& item : items) {
    if (item.stopBytes) {
      // They fit the terminal now: a fatal signal that came during the
      // frame before still gets them.
      setFatalStopBytes(item.bytes);
      continue;
    }
    // A fatal signal: the frames before are written whole, and nothing more.
    if (fatalStopAsked()) break;
    if (!writeWhole(fd_, item.bytes)) return false;
  }
  if (!fatalStopAsked()) return true;
  fatalStopReached();
  return false;
}

void TerminalWriter::run() {
  std::deque<Item> taken;
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    work_.wait(lock, [this] { return !waiting_.empty() || ending_; });
    if (waiting_.empty()) return;  // ending, and all written
    taken.swap(waiting_);
    waitingBytes_ = 0;
    writing_ = true;
    lock.unlock();
    room_.notify_all();
    setFatalStopWriterBusy(true);
    const bool ok = writeItems(taken);
    setFatalStopWriterBusy(false);
    lock.lock();
    for (Item& item : taken) {
      if (spare_.size() < kSpareFrames && !item.stopBytes) spare_.push_back(std::move(item.bytes));
    }
    taken.clear();
    writing_ = false;
    if (!ok) {
      failed_ = true;
      waiting_.clear();
      waitingBytes_ = 0;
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
