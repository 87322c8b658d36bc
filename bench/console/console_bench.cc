// Screen work of long console output: a million short lines (the size of
// the arc reports at 1024 nodes) through Console onto an 80 by 25 screen
// model, drawn by the terminal renderer into a pseudo-terminal whose other
// side a thread reads as fast as it can, as a terminal emulator would.
// Then a run that computes between its lines, into a terminal that takes
// the bytes at a fixed rate (as a terminal emulator that draws them) or at
// full speed, with the frames written by the run thread itself (the
// computing and the drawing take turns) or handed to the writer thread, as
// the program does (they overlap).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/terminal_renderer.h"
#include "console/terminal_writer.h"
#include "console/transcript.h"
#include "core/error_channel.h"
#include "core/file_system.h"

namespace zephranol {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kLines = 1000000;
constexpr std::size_t kDrainChunk = 64 * 1024;
constexpr std::size_t kRateChunk = 4096;

// A pseudo-terminal in raw mode; a thread drains what is written to it, at
// full speed or at a fixed rate (bytes per second).
class PseudoTerminal {
 public:
  explicit PseudoTerminal(double rate = 0) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios t{};
    if (slave_ >= 0 && tcgetattr(slave_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(slave_, TCSANOW, &t);
    }
    drain_ = std::thread([this, rate] {
      char buf[kDrainChunk];
      const auto start = std::chrono::steady_clock::now();
      std::size_t total = 0;
      for (;;) {
        const ssize_t n = ::read(master_, buf, rate > 0 ? kRateChunk : sizeof buf);
        if (n > 0) {
          drained_ += static_cast<std::size_t>(n);
          total += static_cast<std::size_t>(n);
          if (rate > 0) {
            // As far as the rate allows by now, no further.
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(total) / rate)));
          }
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;  // the slave side is closed
      }
    });
  }
  ~PseudoTerminal() {
    ::close(slave_);
    drain_.join();
    ::close(master_);
  }
  int fd() const { return slave_; }
  bool ok() const { return slave_ >= 0; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<std::size_t> drained_{0};
  std::thread drain_;
};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class PtyTerminalBackend final : public ConsoleBackend {
 public:
  explicit PtyTerminalBackend(int fd, bool writerThread = false)
      : fd_(fd), renderer_(kRows, kCols, true) {
    if (writerThread) writer_ = std::make_unique<TerminalWriter>(fd);
  }
  int rows() const override { return kRows; }
  int cols() const override { return kCols; }
  int startRow() const override { return kRows - 1; }
  int startCol() const override { return 0; }
  bool streamOutput() const override { return false; }
  bool utf8Keys() const override { return true; }
  void writeStream(std::string_view) override {}
  void present(ScreenGrid& grid) override {
    const std::string& out = renderer_.update(grid);
    bytes_ += out.size();
    ++writes_;
    if (writer_) {
      writer_->write(out);
    } else {
      writeAll(fd_, out);
    }
  }
  void writeError(std::string_view, ScreenGrid&) override {}
  InputStatus readInput(std::string&, int, std::size_t) override { return InputStatus::EndOfInput; }
  void setMouseReporting(bool) override {}
  // Everything written before the run counts as done.
  void restore() override {
    if (writer_) writer_->drain();
  }
  std::size_t bytes() const { return bytes_; }
  std::size_t writes() const { return writes_; }

 private:
  int fd_;
  TerminalRenderer renderer_;
  std::unique_ptr<TerminalWriter> writer_;
  std::size_t bytes_ = 0;
  std::size_t writes_ = 0;
};

void BM_PrintMillionLines(benchmark::State& state) {
  const std::string line = "12     345 678.12345678 c Green";
  PseudoTerminal pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  for (auto _ : state) {
    PtyTerminalBackend backend(pty.fd());
    ErrorChannel errors;
    Transcript transcript(errors, posixFileSystem());
    Console console(backend, errors, transcript);
    for (int i = 0; i < kLines; ++i) console.printLine(line);
    console.present();
    state.counters["terminal_bytes"] = static_cast<double>(backend.bytes());
    state.counters["writes"] = static_cast<double>(backend.writes());
  }
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(kLines) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the same lines as a plain program writes them (CR LF and the
// text), in writes of the same size, into the same kind of pseudo-terminal.
void BM_PlainLinesIntoThePty(benchmark::State& state) {
  const std::string line = "\r\n12     345 678.12345678 c Green";
  PseudoTerminal pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  constexpr int kLinesPerWrite = 2048;
  std::string chunk;
  for (int i = 0; i < kLinesPerWrite; ++i) chunk += line;
  for (auto _ : state) {
    for (int i = 0; i < kLines; i += kLinesPerWrite) writeAll(pty.fd(), chunk);
  }
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(kLines) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLinesIntoThePty)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Some computing between two lines, as the network phases do.
std::uint64_t compute(std::uint64_t x) {
  constexpr int kSteps = 400;
  for (int i = 0; i < kSteps; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  return x;
}

constexpr int kRunLines = 300000;

// A run of computing and printing into a terminal that drains at full
// speed (rate 0) or at a fixed rate in MB/s, its frames written by the run
// thread (writer 0) or by the writer thread (writer 1).
void BM_RunIntoTerminal(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0)) * 1e6;
  const bool writerThread = state.range(1) != 0;
  const std::string line = "12     345 678.12345678 c Green";
  PseudoTerminal pty(rate);
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  std::uint64_t x = 1;
  for (auto _ : state) {
    PtyTerminalBackend backend(pty.fd(), writerThread);
    ErrorChannel errors;
    Transcript transcript(errors, posixFileSystem());
    Console console(backend, errors, transcript);
    for (int i = 0; i < kRunLines; ++i) {
      x = compute(x);
      console.printLine(line);
    }
    console.restore();
    state.counters["terminal_bytes"] = static_cast<double>(backend.bytes());
  }
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_RunIntoTerminal)
    ->ArgNames({"MBps", "writer"})
    ->ArgsProduct({{0, 10, 60}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The two parts alone: the computing without output, and the terminal
// taking the bytes of that run at the fixed rate.
void BM_RunComputingAlone(benchmark::State& state) {
  std::uint64_t x = 1;
  for (auto _ : state) {
    for (int i = 0; i < kRunLines; ++i) x = compute(x);
  }
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_RunComputingAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zephranol
