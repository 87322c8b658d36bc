// TerminalWriter: the one thread that writes the screen's bytes to the
// terminal. The run thread hands it each frame, in order, and goes on
// computing while the terminal takes the bytes at its own pace; so the run
// and the terminal's drawing overlap rather than take turns. At most `limit`
// bytes wait (beyond that the run thread waits for room), so memory stays
// bounded when the terminal is slow. A write that fails (a closed terminal:
// EIO, EPIPE) ends the writing: what waits and what comes later is dropped,
// and nobody waits for it.
//
// A fatal signal. The bytes that give the terminal back without the progress
// line or the error dialog's box fit what the terminal shows at one point of
// the output; they travel in the queue at that point and are handed to the
// signal handler (setFatalStopBytes) only once everything before them is
// written. When a fatal signal asks the writer to stop, it finishes the frame
// it is writing, writes no more and says so; the handler then writes the
// bytes that fit what the terminal got.
//
// The thread runs with every signal blocked, so that signals reach the run
// thread, which acts on them; it touches nothing but the file descriptor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zephranol {

class TerminalWriter {
 public:
  static constexpr std::size_t kDefaultLimit = 1 << 20;

  explicit TerminalWriter(int fd, std::size_t limit = kDefaultLimit);
  // Writes what waits, then ends the thread.
  ~TerminalWriter();
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  // Queues a frame after those queued before; waits while `limit` bytes wait.
  void write(std::string_view bytes);
  // What a fatal signal's handler is to write (empty: nothing) once the
  // frames queued so far are written.
  void setStopBytes(std::string_view bytes);
  // Returns once every byte queued so far has reached the terminal (or the
  // writing ended): before the terminal is given back or its modes change,
  // before text goes to standard error, before a question to the terminal
  // awaits its answer.
  void drain();
  // True once a write failed (or a fatal signal stopped the writing).
  bool failed() const;

 private:
  struct Item {
    std::string bytes;
    bool stopBytes = false;  // bytes for the fatal-signal handler, not a frame
  };
  void run();
  // Writes the items taken from the queue; false once the writing ends.
  bool writeItems(std::deque<Item>& items);

  const int fd_;
  const std::size_t limit_;
  mutable std::mutex mu_;
  std::condition_variable work_;  // the thread: items wait, or the end
  std::condition_variable room_;  // the run thread: room, or all written
  std::deque<Item> waiting_;      // guarded by mu_
  std::vector<std::string> spare_;  // guarded by mu_: written frames' room, for the next ones
  std::size_t waitingBytes_ = 0;  // guarded by mu_
  bool writing_ = false;          // the thread holds items taken from waiting_
  bool ending_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace zephranol
