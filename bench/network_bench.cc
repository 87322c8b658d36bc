// The network phases at full size: 1024 nodes with the full value table.
// The revision is set against a bare triple loop over an in-memory value
// matrix that makes the same comparisons, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "network/path_revision.h"

namespace zephranol {
namespace {

constexpr int kNodes = 1024;
constexpr std::uint16_t kNodeWidth = 5;
constexpr std::uint16_t kValueWidth = 10;
constexpr std::uint16_t kValueDecimals = 8;
constexpr double kMaxValue = 1000.0;

// A symmetric value matrix with a zero diagonal, as the triangle tables are.
std::vector<double> valueMatrix(int nodes) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> value(0.0, kMaxValue);
  std::vector<double> v(static_cast<std::size_t>(nodes) * nodes, 0.0);
  for (int i = 0; i < nodes; ++i) {
    for (int j = i + 1; j < nodes; ++j) {
      // Eight decimals, as a value read back from its field.
      double x = std::round(value(random) * 1e8) / 1e8;
      v[i * nodes + j] = x;
      v[j * nodes + i] = x;
    }
  }
  return v;
}

void BM_BareTripleLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> v = valueMatrix(n);
  std::vector<double> transposed(v.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) transposed[j * n + i] = v[i * n + j];
  for (auto _ : state) {
    std::int64_t revised = 0;
    for (int i = 0; i < n; ++i) {
      const double* fromI = &v[i * n];
      for (int j = 0; j < n; ++j) {
        const double* intoJ = &transposed[j * n];
        int last = -1;
        for (int k = j + 1; k < n; ++k) {
          bool qualifies = fromI[k] + intoJ[k] < fromI[j] && intoJ[k] > -1.0;
          last = qualifies ? k : last;
        }
        revised += last >= 0;
      }
    }
    benchmark::DoNotOptimize(revised);
    state.counters["revised"] = static_cast<double>(revised);
  }
}
BENCHMARK(BM_BareTripleLoop)->Arg(kNodes)->Unit(benchmark::kMillisecond);

void BM_FindRevisions(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> v = valueMatrix(n);
  std::vector<TransitionRow> rows;
  rows.reserve(v.size());
  for (int i = n; i >= 1; --i) {
    for (int j = 1; j <= n; ++j) {
      rows.push_back({NumValue::int32(i, kNodeWidth), NumValue::int32(j, kNodeWidth),
                      static_cast<std::uint32_t>((i - 1) * n + j),
                      NumValue::dbl(v[(i - 1) * n + (j - 1)], kValueWidth, kValueDecimals)});
    }
  }
  for (auto _ : state) {
    std::vector<Revision> revisions = findRevisions(rows);
    benchmark::DoNotOptimize(revisions.data());
    state.counters["revised"] = static_cast<double>(revisions.size());
  }
}
BENCHMARK(BM_FindRevisions)->Arg(kNodes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephranol
