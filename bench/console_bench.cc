// Screen work of long console output: a million short lines (the size of
// the arc reports at 1024 nodes) through Console onto an 80 by 25 screen
// model, drawn by the terminal renderer into /dev/null at its bounded rate.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "run/console.h"
#include "run/error_channel.h"
#include "run/file_system.h"
#include "run/terminal_renderer.h"
#include "run/transcript.h"

namespace zephranol {
namespace {

// Times the whole path of a printed line: each iteration builds its own backend and console,
// prints every line, and the console hands its screen grid to the backend, which turns the changes
// into terminal bytes, counts them and writes them out.
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kLines = 1000000;

class NullTerminalBackend final : public ConsoleBackend {
 public:
  NullTerminalBackend() : fd_(::open("/dev/null", O_WRONLY)), renderer_(kRows, kCols, true) {}
  ~NullTerminalBackend() override { ::close(fd_); }
  int rows() const override { return kRows; }
  int cols() const override { return kCols; }
  // Row 24 counted from 0, the bottom one, so the output scrolls from the start instead of first
  // filling an empty screen.
  int startRow() const override { return kRows - 1; }
  int startCol() const override { return 0; }
  bool streamOutput() const override { return false; }
  bool utf8Keys() const override { return true; }
  void writeStream(std::string_view) override {}
  void present(ScreenGrid& grid) override {
    const std::string& out = renderer_.update(grid);
    bytes_ += out.size();
    // If /dev/null could not be opened, fd_ is -1, each write fails and the reported count ends at
    // 0.
    if (::write(fd_, out.data(), out.size()) < 0) bytes_ = 0;
  }
  void writeError(std::string_view, ScreenGrid&) override {}
  InputStatus readInput(std::string&, int) override { return InputStatus::EndOfInput; }
  void setMouseReporting(bool) override {}
  void restore() override {}
  std::size_t bytes() const { return bytes_; }

 private:
  int fd_;
  TerminalRenderer renderer_;
  std::size_t bytes_ = 0;
};

void BM_PrintMillionLines(benchmark::State& state) {
  const std::string line = "12     345 678.12345678 c Green";
  for (auto _ : state) {
    NullTerminalBackend backend;
    ErrorChannel errors;
    Transcript transcript(errors, posixFileSystem());
    Console console(backend, errors, transcript);
    for (int i = 0; i < kLines; ++i) console.printLine(line);
    // Frames come at a bounded rate, so the last lines may not be drawn yet; this must precede
    // reading the byte count.
    console.present();
    // Assigned, not added up: the counter shows the last iteration alone.
    state.counters["terminal_bytes"] = static_cast<double>(backend.bytes());
  }
}
BENCHMARK(BM_PrintMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zephranol
