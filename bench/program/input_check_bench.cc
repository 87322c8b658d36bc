// The input check over a folder of count matrices of 1000 rows by 1024
// columns (the start-up text's largest width), fields N 6: the cells read
// per second, on one thread. A folder of 1024 such matrices holds a
// thousand times the matrices' cells of one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include "program/input_check.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 1024;
constexpr int kFieldLength = 6;

void put(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One matrix of counts from 1 to 99999.
std::string countMatrix(std::mt19937& random) {
  std::string s(32, '\0');
  s[0] = 0x03;
  put(s, 4, kRows, 4);
  put(s, 8, 32 + 32 * kColumns + 1, 2);
  put(s, 10, 1 + kFieldLength * kColumns, 2);
  for (int c = 1; c <= kColumns; ++c) {
    std::string d(32, '\0');
    const std::string name = "C" + std::to_string(c);
    d.replace(0, name.size(), name);
    d[11] = 'N';
    d[16] = kFieldLength;
    s += d;
  }
  s += '\r';
  for (int r = 0; r < kRows; ++r) {
    s += ' ';
    for (int c = 0; c < kColumns; ++c) {
      const std::string cell = std::to_string(1 + random() % 99999);
      s += std::string(kFieldLength - cell.size(), ' ') + cell;
    }
  }
  s += '\x1a';
  return s;
}

void BM_CheckMatrixFolder(benchmark::State& state) {
  const int matrices = static_cast<int>(state.range(0));
  testsupport::WorkingScratchDir dir("check-bench");
  std::mt19937 random(7);
  for (int m = 1; m <= matrices; ++m) {
    testsupport::writeBytes("Matr" + std::to_string(m) + ".dbf", countMatrix(random));
  }
  testsupport::writeBytes("histcite.net",
                          "*Vertices " + std::to_string(matrices) + "\r\n*Arcs\r\n2 1\r\n");
  for (auto _ : state) {
    std::ostringstream out;
    if (checkInputs(CheckedAnswers{}, out) != 0) state.SkipWithError(out.str().c_str());
    benchmark::DoNotOptimize(out);
  }
  state.counters["cells/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * matrices * kRows * kColumns,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckMatrixFolder)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zephranol
