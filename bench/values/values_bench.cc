// Speed of the number codec on the path of every numeric field written and
// read: rendering into N 19.8 and parsing a 19-character field. Both work
// in caller storage and allocate nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "values/number_text.h"

namespace zephranol {
namespace {

constexpr int kFieldLength = 19;
constexpr int kFieldDecimals = 8;

const std::array<double, 8> kSamples = {188.72187554, -0.00012345, 1234.56789012345, 0.0,
                                        2.0 / 3.0,    9999999.5,   -42.125,          1e-9};

void BM_RenderNumberField198(benchmark::State& state) {
  char out[kFieldLength];
  std::size_t i = 0;
  for (auto _ : state) {
    NumValue v = NumValue::dbl(kSamples[i++ % kSamples.size()], 10, kFieldDecimals);
    benchmark::DoNotOptimize(renderNumber(v, kFieldLength, kFieldDecimals, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderNumberField198);

void BM_RenderNumberInteger(benchmark::State& state) {
  char out[10];
  std::int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderNumber(NumValue::int32(n++), 10, 0, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderNumberInteger);

void BM_ParseNumberField19(benchmark::State& state) {
  const std::array<std::string_view, 4> fields = {"       188.72187554", "        -0.00012345",
                                                  "      1234.56789012", "*******************"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseNumberText(fields[i++ % fields.size()]));
  }
}
BENCHMARK(BM_ParseNumberField19);

}  // namespace
}  // namespace zephranol
