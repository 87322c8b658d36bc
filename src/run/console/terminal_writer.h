// TerminalWriter: the one thread that writes to the terminal. The run thread
// hands it the bytes of each frame, in order, and goes on computing while the
// terminal takes them at its own pace; so the run and the terminal's drawing
// overlap rather than take turns. At most `limit` bytes wait (the run thread
// waits for room beyond that), so memory stays bounded when the terminal is
// slow. A write that fails (a closed terminal: EIO, EPIPE) ends the writing:
// what waits and what comes later is dropped, and nobody waits for it.
//
// The thread runs with every signal blocked, so that signals reach the run
// thread, which acts on them; it touches nothing but the file descriptor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zephranol {

class TerminalWriter {
 public:
  static constexpr std::size_t kDefaultLimit = 1 << 20;

  explicit TerminalWriter(int fd, std::size_t limit = kDefaultLimit);
  // Writes what waits, then ends the thread.
  ~TerminalWriter();
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  // Queues bytes after those queued before; waits while `limit` bytes wait.
  void write(std::string_view bytes);
  // Returns once every byte queued so far has reached the terminal (or the
  // writing failed): before the terminal is given back, before text goes to
  // standard error, before a question to the terminal awaits its answer.
  void drain();
  // True once a write failed.
  bool failed() const;

 private:
  void run();

  const int fd_;
  const std::size_t limit_;
  mutable std::mutex mu_;
  std::condition_variable work_;  // the thread: bytes wait, or the end
  std::condition_variable room_;  // the run thread: room, or all written
  std::string waiting_;           // guarded by mu_
  bool writing_ = false;          // the thread holds bytes taken from waiting_
  bool ending_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace zephranol
