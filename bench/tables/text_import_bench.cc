// The line reader of the text import on networks in memory: a million arc
// lines ended by CR LF and the same lines ended by LF (both should cost the
// same, of the order of a copy of the bytes), and one line of 64 MB whose
// end is searched window by window.
#include <benchmark/benchmark.h>

#include <string>

#include "support/memory_file_system.h"
#include "tables/text_line_reader.h"

namespace zephranol {
namespace {

constexpr std::size_t kRecordBytes = 254;
constexpr int kArcLines = 1000000;
constexpr std::size_t kLongLineBytes = 64u << 20;

std::string arcLines(const char* lineEnd) {
  std::string text;
  for (int i = 0; i < kArcLines; ++i) {
    text += std::to_string(i % 1024 + 1) + " " + std::to_string(i % 997 + 1) + lineEnd;
  }
  return text;
}

void readAll(benchmark::State& state, std::string text) {
  for (auto _ : state) {
    testsupport::MemoryFile file(text);
    TextLineReader reader(file, kRecordBytes);
    std::size_t lines = 0;
    while (reader.nextLine()) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadArcLinesCrLf(benchmark::State& state) { readAll(state, arcLines("\r\n")); }
BENCHMARK(BM_ReadArcLinesCrLf)->Unit(benchmark::kMillisecond);

void BM_ReadArcLinesLf(benchmark::State& state) { readAll(state, arcLines("\n")); }
BENCHMARK(BM_ReadArcLinesLf)->Unit(benchmark::kMillisecond);

void BM_ReadOneLongLine(benchmark::State& state) {
  readAll(state, std::string(kLongLineBytes, 'x') + "\r\nlast\n");
}
BENCHMARK(BM_ReadOneLongLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephranol
