// The divergence phase against the bare computation it cannot beat: the same
// terms from doubles in memory with the platform's log, in one loop. Each
// benchmark reports the phase's time, the bare loop's time, their ratio and
// the peak memory of the process. The phase runs on the number of threads
// the last argument gives (0: one per core), the bare loop on one thread, and
// once more split over the cores for what the cores could give at best.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "context/run_context.h"
#include "core/run_settings.h"
#include "divergence/divergence_table.h"
#include "divergence/memory_budget.h"
#include "support/quiet_console_backend.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

using Matrix = std::vector<double>;  // rows x cols, row by row

// Matr1.dbf … in a fresh directory that becomes the working directory.
class MatrixSet {
 public:
  MatrixSet(int count, int rows, int cols) : rows_(rows), cols_(cols) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(1, 999);
    QuietConsoleBackend backend;
    RunContext ctx(posixFileSystem(), backend);
    std::vector<FieldDesc> fields;
    for (int c = 1; c <= cols; ++c) {
      FieldDesc f;
      // Appended rather than added to a literal, which GCC 12 at -O3 takes
      // for an overlapping copy.
      f.name = "C";
      f.name += std::to_string(c);
      f.type = 'N';
      f.length = 10;
      fields.push_back(f);
    }
    for (int m = 1; m <= count; ++m) {
      Matrix cells;
      std::string name = "Matr";
      name += std::to_string(m);
      name += ".dbf";
      ctx.tables.createTable(name, fields, AfterCreate::KeepOpen);
      for (int r = 0; r < rows; ++r) {
        ctx.tables.appendBlank();
        for (int c = 1; c <= cols; ++c) {
          const int v = value(rng);
          cells.push_back(v);
          ctx.tables.putField(c, Value{NumValue::int32(v)});
        }
      }
      ctx.tables.closeTable();
      matrices_.push_back(std::move(cells));
    }
  }
  int count() const { return static_cast<int>(matrices_.size()); }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Every ordered pair, terms q·log(q/p)/log 2 straight from doubles; the
  // records r with r % parts == part.
  double bareLoop(int part = 0, int parts = 1) const {
    std::vector<double> totals;
    for (const Matrix& m : matrices_) {
      double t = 0;
      for (double v : m) t += v;
      totals.push_back(t);
    }
    const double ln2 = std::log(2.0);
    double all = 0;
    for (int r = part; r < count(); r += parts) {
      for (int c = 0; c < count(); ++c) {
        if (r == c) continue;
        const Matrix& a = matrices_[static_cast<std::size_t>(c)];
        const Matrix& b = matrices_[static_cast<std::size_t>(r)];
        const double n1 = totals[static_cast<std::size_t>(c)];
        const double n2 = totals[static_cast<std::size_t>(r)];
        double sum = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
          const double q = a[k] / n1;
          const double p = b[k] / n2;
          sum += (q * std::log(q / p)) / ln2;
        }
        all += sum * 1000;
      }
    }
    return all;
  }

  // The bare loop shared out over `threads` threads.
  double bareLoopOn(unsigned threads) const {
    std::vector<double> parts(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        parts[t] = bareLoop(static_cast<int>(t), static_cast<int>(threads));
      });
    }
    for (std::thread& w : workers) w.join();
    double all = 0;
    for (double p : parts) all += p;
    return all;
  }

 private:
  int rows_;
  int cols_;
  testsupport::WorkingScratchDir dir_{"divbench"};
  std::vector<Matrix> matrices_;
};

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void divergencePhase(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const int cols = static_cast<int>(state.range(2));
  const unsigned threads =
      state.range(3) == 0 ? RunSettings::fromEnvironment().threads
                          : static_cast<unsigned>(state.range(3));
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  MatrixSet set(count, rows, cols);
  double phaseSeconds = 0;
  double bareSeconds = 0;
  double coresBareSeconds = 0;
  for (auto _ : state) {
    QuietConsoleBackend backend;
    RunSettings settings = RunSettings::fromEnvironment();
    settings.threads = threads;
    RunContext ctx(posixFileSystem(), backend, {}, settings);
    ctx.vars.assign("VMATRIX", Value{NumValue::int32(count)});
    ctx.vars.assign("VROW", Value{NumValue::int32(rows)});
    ctx.vars.assign("VCOL", Value{NumValue::int32(cols)});
    const auto start = std::chrono::steady_clock::now();
    buildDivergenceTable(ctx, PairComputation::InMemory, matrixMemoryBudget(settings));
    ctx.tables.closeAllTables();
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(set.bareLoop());
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(set.bareLoopOn(cores));
    const auto last = std::chrono::steady_clock::now();
    phaseSeconds = seconds(middle - start);
    bareSeconds = seconds(end - middle);
    coresBareSeconds = seconds(last - end);
    state.SetIterationTime(phaseSeconds);
  }
  state.counters["phase_s"] = phaseSeconds;
  state.counters["bare_s"] = bareSeconds;
  state.counters["ratio"] = phaseSeconds / bareSeconds;
  state.counters["threads"] = threads;
  state.counters["cores_bare_ratio"] = coresBareSeconds / bareSeconds;
  state.counters["decoded_MB"] =
      static_cast<double>(count) * rows * cols * sizeof(double) / (1024.0 * 1024.0);
  state.counters["peak_MB"] = peakMegabytes();
}

// 256 matrices of 8 x 32: 65,280 pairs of 256 terms.
BENCHMARK(divergencePhase)
    ->Args({256, 8, 32, 1})
    ->Args({256, 8, 32, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// 128 matrices of 32 x 256: 16,256 pairs of 8192 terms.
BENCHMARK(divergencePhase)
    ->Args({128, 32, 256, 1})
    ->Args({128, 32, 256, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// 1024 matrices of 1 x 1024: 1,047,552 pairs of 1024 terms.
BENCHMARK(divergencePhase)
    ->Args({1024, 1, 1024, 1})
    ->Args({1024, 1, 1024, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zephranol
