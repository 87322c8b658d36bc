// The divergence phase with matrices beyond the memory budget (as with
// ZEPHRANOL_MATRIX_MEMORY=0) against the same phase in memory on the same
// matrices, all on one thread: small matrices are then read for their
// pairs alone, larger ones pair by pair through the table engine. The
// latter way, the step-by-step reference, is timed too. Each benchmark
// reports the times and their ratios to the in-memory way, in process CPU
// time beside wall-clock time, which a busy machine stretches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "context/run_context.h"
#include "divergence/divergence_table.h"
#include "support/quiet_console_backend.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

// Matr1.dbf … of random counts in a fresh directory that becomes the
// working directory.
class MatrixFiles {
 public:
  MatrixFiles(int count, int rows, int cols) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> value(1, 999);
    QuietConsoleBackend backend;
    RunContext ctx(posixFileSystem(), backend);
    std::vector<FieldDesc> fields;
    for (int c = 1; c <= cols; ++c) {
      FieldDesc f;
      f.name = "C";
      f.name += std::to_string(c);
      f.type = 'N';
      f.length = 10;
      fields.push_back(f);
    }
    for (int m = 1; m <= count; ++m) {
      std::string name = "Matr";
      name += std::to_string(m);
      name += ".dbf";
      ctx.tables.createTable(name, fields, AfterCreate::KeepOpen);
      for (int r = 0; r < rows; ++r) {
        ctx.tables.appendBlank();
        for (int c = 1; c <= cols; ++c) ctx.tables.putField(c, Value{NumValue::int32(value(rng))});
      }
      ctx.tables.closeTable();
    }
  }

 private:
  testsupport::WorkingScratchDir dir_{"stepbench"};
};

struct PhaseTimes {
  double wall = 0;
  double cpu = 0;  // of the process: on a shared machine the fairer figure
};

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

PhaseTimes phaseTimes(PairComputation computation, std::uint64_t budget, int count, int rows,
                      int cols) {
  QuietConsoleBackend backend;
  RunSettings settings = RunSettings::fromEnvironment();
  settings.threads = 1;
  RunContext ctx(posixFileSystem(), backend, {}, settings);
  ctx.vars.assign("VMATRIX", Value{NumValue::int32(count)});
  ctx.vars.assign("VROW", Value{NumValue::int32(rows)});
  ctx.vars.assign("VCOL", Value{NumValue::int32(cols)});
  const double cpuStart = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  buildDivergenceTable(ctx, computation, budget);
  ctx.tables.closeAllTables();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          cpuSeconds() - cpuStart};
}

void beyondTheBudget(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const int cols = static_cast<int>(state.range(2));
  const bool timeSteps = state.range(3) != 0;
  MatrixFiles files(count, rows, cols);
  PhaseTimes memory;
  PhaseTimes beyond;
  PhaseTimes literal;
  for (auto _ : state) {
    memory = phaseTimes(PairComputation::InMemory, UINT64_MAX, count, rows, cols);
    beyond = phaseTimes(PairComputation::InMemory, 0, count, rows, cols);
    if (timeSteps) literal = phaseTimes(PairComputation::StepByStep, 0, count, rows, cols);
    state.SetIterationTime(beyond.wall);
  }
  state.counters["memory_s"] = memory.wall;
  state.counters["memory_cpu_s"] = memory.cpu;
  state.counters["beyond_s"] = beyond.wall;
  state.counters["beyond_cpu_s"] = beyond.cpu;
  state.counters["beyond_cpu_ratio"] = beyond.cpu / memory.cpu;
  if (!timeSteps) return;
  state.counters["step_s"] = literal.wall;
  state.counters["step_cpu_s"] = literal.cpu;
  state.counters["step_cpu_ratio"] = literal.cpu / memory.cpu;
}

// 20 matrices of 30 x 200: 380 pairs of 6,000 cells.
BENCHMARK(beyondTheBudget)
    ->Args({20, 30, 200, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// 100 matrices of 30 x 200: 9,900 pairs, where reading a matrix once in
// memory weighs little beside its 198 pairs and the step-by-step way would
// take minutes.
BENCHMARK(beyondTheBudget)
    ->Args({100, 30, 200, 0})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
// 64 matrices of 8 x 32: 4,032 small pairs, where opening the files counts.
BENCHMARK(beyondTheBudget)
    ->Args({64, 8, 32, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephranol
