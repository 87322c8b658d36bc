// The terminal's writer thread, on a pipe: bytes arrive whole and in order
// through a small queue, a drain waits until they are out, a terminal that
// is gone neither stops nor hangs the writer, and a fatal signal while the
// writer is busy leaves whole frames followed by the stop bytes that belong
// to the last of them.
#include "console/terminal_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "console/terminal_mode.h"

namespace zephranol {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void closeRead() {
    ::close(fds[0]);
    fds[0] = -1;
  }
  void closeWrite() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  // Everything the pipe holds now, without waiting.
  std::string readNow() {
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  // Everything until the last writer closes its end.
  std::string readToEnd() {
    std::string out;
    char buf[997];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  int fds[2] = {-1, -1};
};

std::string frameBytes(int i) {
  return "\r\nline " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x');
}

TEST(TerminalWriter, BytesArriveWholeAndInOrderThroughASmallQueue) {
  for (const std::size_t limit : {std::size_t{1}, std::size_t{100}, TerminalWriter::kDefaultLimit}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Pipe pipe;
    std::string expected;
    std::string got;
    std::thread reader([&] { got = pipe.readToEnd(); });
    {
      TerminalWriter writer(pipe.fds[1], limit);
      for (int i = 0; i < 20000; ++i) {
        writer.write(frameBytes(i));
        expected += frameBytes(i);
      }
    }  // the end writes what waits
    pipe.closeWrite();
    reader.join();
    EXPECT_EQ(got, expected);
  }
}

TEST(TerminalWriter, ADrainReturnsOnceEverythingIsOut) {
  Pipe pipe;
  TerminalWriter writer(pipe.fds[1]);
  for (int round = 0; round < 50; ++round) {
    const std::string frame = "frame " + std::to_string(round) + "\x1b[2K";
    writer.write(frame);
    writer.setStopBytes("stop " + std::to_string(round));  // never written to the terminal
    writer.drain();
    EXPECT_EQ(pipe.readNow(), frame);
  }
  EXPECT_FALSE(writer.failed());
}

TEST(TerminalWriter, AClosedTerminalEndsTheWritingWithoutAHang) {
  const auto before = std::signal(SIGPIPE, SIG_IGN);
  {
    Pipe pipe;
    pipe.closeRead();
    TerminalWriter writer(pipe.fds[1], 64);
    // Far more than the queue holds: the writes after the failure are dropped.
    for (int i = 0; i < 10000; ++i) writer.write("some frame that goes nowhere\r\n");
    writer.drain();
    EXPECT_TRUE(writer.failed());
  }
  std::signal(SIGPIPE, before);
}

// A child process queues large frames, each followed by its stop bytes, on a
// pipe that the parent reads slowly, and takes a fatal signal (SIGUSR1, which
// leaves no core file) while the writer is in the middle of them: the pipe
// then holds whole frames, the stop bytes of the last one written, and the
// reset sequence.
TEST(TerminalWriter, AFatalSignalFollowsTheLastWholeFrame) {
  constexpr int kFrames = 12;
  constexpr std::size_t kFrameSize = 200 * 1024;  // more than a pipe holds
  auto frame = [](int i) {
    std::string bytes = "<frame " + std::to_string(i) + ">";
    bytes.resize(kFrameSize, static_cast<char>('a' + i % 26));
    return bytes;
  };
  auto stop = [](int i) { return "<stop " + std::to_string(i) + ">"; };
  Pipe pipe;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pipe.closeRead();
    installFatalSignalRestore(-1, termios{}, pipe.fds[1]);
    TerminalWriter writer(pipe.fds[1], kFrameSize);
    for (int i = 0; i < kFrames; ++i) {
      writer.write(frame(i));
      writer.setStopBytes(stop(i));
    }
    ::raise(SIGUSR1);
    ::_exit(0);  // not reached
  }
  pipe.closeWrite();
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipe.fds[0], buf, sizeof buf)) > 0) {
    got.append(buf, static_cast<std::size_t>(n));
    // A slow terminal: the writer is busy when the signal comes.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
  // Whole frames, in order, from the first.
  int whole = 0;
  std::size_t at = 0;
  while (whole < kFrames && got.compare(at, kFrameSize, frame(whole)) == 0) {
    at += kFrameSize;
    ++whole;
  }
  ASSERT_GT(whole, 0);
  // Then the handler's bytes: the stop bytes of the last whole frame, and
  // the reset, with nothing of a later frame before or after them.
  const std::string rest = got.substr(at);
  EXPECT_EQ(rest, stop(whole - 1) + kTerminalResetSequence);
}

}  // namespace
}  // namespace zephranol
