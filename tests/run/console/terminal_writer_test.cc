// The terminal's writer thread, on a pipe: bytes arrive whole and in order,
// a drain waits until they are out, and a terminal that is gone neither
// stops nor hangs the writer.
#include "run/console/terminal_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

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
  // Everything the pipe holds now, without waiting.
  std::string readNow() {
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  int fds[2] = {-1, -1};
};

TEST(TerminalWriter, BytesArriveWholeAndInOrderThroughASmallQueue) {
  for (const std::size_t limit : {std::size_t{1}, std::size_t{100}, TerminalWriter::kDefaultLimit}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    Pipe pipe;
    std::string expected;
    std::string got;
    std::thread reader([&] {
      char buf[997];
      ssize_t n;
      while ((n = ::read(pipe.fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    });
    {
      TerminalWriter writer(pipe.fds[1], limit);
      for (int i = 0; i < 20000; ++i) {
        const std::string frame = "\r\nline " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x');
        writer.write(frame);
        expected += frame;
      }
    }  // the end writes what waits
    ::close(pipe.fds[1]);
    pipe.fds[1] = -1;
    reader.join();
    EXPECT_EQ(got, expected);
  }
}

TEST(TerminalWriter, ADrainReturnsOnceEverythingIsOut) {
  Pipe pipe;
  TerminalWriter writer(pipe.fds[1]);
  std::string expected;
  for (int round = 0; round < 50; ++round) {
    const std::string frame = "frame " + std::to_string(round) + "\x1b[2K";
    writer.write(frame);
    writer.drain();
    EXPECT_EQ(pipe.readNow(), frame);
  }
  EXPECT_FALSE(writer.failed());
}

TEST(TerminalWriter, AClosedTerminalEndsTheWritingWithoutAHang) {
  Pipe pipe;
  pipe.closeRead();
  TerminalWriter writer(pipe.fds[1], 64);
  // Far more than the queue holds: the writes after the failure are dropped.
  for (int i = 0; i < 10000; ++i) writer.write("some frame that goes nowhere\r\n");
  writer.drain();
  EXPECT_TRUE(writer.failed());
}

}  // namespace
}  // namespace zephranol
