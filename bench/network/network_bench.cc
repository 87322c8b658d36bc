// The network phases at full size: 1024 nodes with the full value table,
// each phase's time, processor time and the pages it had mapped in. The
// revision is set against a bare triple loop over an in-memory value matrix
// that makes every comparison the rule states (the search itself stops at
// the last qualifying candidate), measured in the same run; the revision
// search and the whole phases on one thread and on one per core.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "context/run_context.h"
#include "core/run_settings.h"
#include "network/arc_reports.h"
#include "network/arc_weighting.h"
#include "network/path_revision.h"
#include "network/transition_table.h"
#include "support/scratch_dir.h"
#include "tables/table_format.h"

namespace zephranol {
namespace {

constexpr int kNodes = 1024;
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

// The revision rule as a bare triple loop over an in-memory value matrix:
// for every transition (i, j) the candidates k = j + 1 ... in ascending
// order, the last qualifying one winning. Returns the transitions revised.
std::int64_t bareTripleLoop(const std::vector<double>& v, const std::vector<double>& transposed,
                            int n) {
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
  return revised;
}

std::vector<double> transposedMatrix(const std::vector<double>& v, int n) {
  std::vector<double> transposed(v.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) transposed[j * n + i] = v[i * n + j];
  return transposed;
}

void BM_BareTripleLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> v = valueMatrix(n);
  std::vector<double> transposed = transposedMatrix(v, n);
  for (auto _ : state) {
    std::int64_t revised = bareTripleLoop(v, transposed, n);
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
      rows.push_back({i, j, static_cast<std::uint32_t>((i - 1) * n + j),
                      NumValue::dbl(v[(i - 1) * n + (j - 1)], kValueWidth, kValueDecimals)});
    }
  }
  // The second argument: the threads to search on, 0 for one per core.
  const unsigned threads =
      state.range(1) == 0 ? RunSettings::fromEnvironment().threads
                          : static_cast<unsigned>(state.range(1));
  WorkerPool pool(threads);
  for (auto _ : state) {
    std::vector<Revision> revisions = findRevisions(rows, {}, pool);
    benchmark::DoNotOptimize(revisions.data());
    state.counters["revised"] = static_cast<double>(revisions.size());
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_FindRevisions)->Args({kNodes, 1})->Args({kNodes, 0})->Unit(benchmark::kMillisecond);

// A terminal of 25 x 80 cells that shows nothing: the screen model is kept
// up to date and its changes are taken, as a real terminal's would be.
class ScreenOnlyBackend final : public ConsoleBackend {
 public:
  int rows() const override { return 25; }
  int cols() const override { return 80; }
  int startRow() const override { return 0; }
  int startCol() const override { return 0; }
  bool streamOutput() const override { return false; }
  bool utf8Keys() const override { return false; }
  void writeStream(std::string_view) override {}
  void present(ScreenGrid& grid) override { grid.takeChanges(); }
  void writeError(std::string_view, ScreenGrid&) override {}
  InputStatus readInput(std::string&, int, std::size_t) override { return InputStatus::Timeout; }
  void setMouseReporting(bool) override {}
  void restore() override {}
};

// A scratch directory holding post.dbf for `nodes` nodes and a network with
// `arcsPerNode` arcs from every node; the working directory while it lives.
class NetworkSet {
 public:
  NetworkSet(int nodes, int arcsPerNode) : dir_("netbench") {
    std::vector<double> v = valueMatrix(nodes);
    ScreenOnlyBackend backend;
    RunContext ctx(posixFileSystem(), backend);
    std::vector<FieldDesc> fields;
    for (int c = 1; c <= nodes; ++c) {
      FieldDesc f;
      // Appended rather than added to a literal, which GCC 12 at -O3 takes
      // for an overlapping copy.
      f.name = "MATR";
      f.name += std::to_string(c);
      f.type = 'N';
      f.length = 19;
      f.decimals = kValueDecimals;
      fields.push_back(f);
    }
    ctx.tables.createTable("post.dbf", fields, AfterCreate::KeepOpen);
    for (int r = 0; r < nodes; ++r) {
      ctx.tables.appendBlank();
      for (int c = 0; c < nodes; ++c) {
        ctx.tables.putField(c + 1, NumValue::dbl(v[r * nodes + c], kValueWidth, kValueDecimals));
      }
    }
    ctx.tables.closeAllTables();
    std::ofstream net("histcite.net", std::ios::binary);
    net << "*Vertices " << nodes << "\r\n";
    for (int n = 1; n <= nodes; ++n) net << n << " \"Paper " << n << "\"\r\n";
    net << "*Arcs\r\n";
    for (int n = 1; n <= nodes; ++n) {
      for (int a = 1; a <= arcsPerNode; ++a) net << n << ' ' << (n + a - 1) % nodes + 1 << "\r\n";
    }
  }
 private:
  testsupport::WorkingScratchDir dir_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process, which the other programs on a shared
// machine do not inflate.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Pages the system has mapped in for this process so far: on a virtual
// machine each costs microseconds, so fresh memory is a cost of its own.
double pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  constexpr double kKilobytesPerMegabyte = 1024.0;
  return static_cast<double>(usage.ru_maxrss) / kKilobytesPerMegabyte;
}

// The three network phases in a row, with the time of each as a counter, on
// the screen model of a 25 x 80 console.
void BM_NetworkPhases(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  // The second argument: the threads the phases use, 0 for one per core.
  if (state.range(1) == 0) {
    unsetenv(kThreadsVariable);
  } else {
    setenv(kThreadsVariable, std::to_string(state.range(1)).c_str(), 1);
  }
  state.counters["threads"] = RunSettings::fromEnvironment().threads;
  constexpr int kArcsPerNode = 4;
  NetworkSet set(nodes, kArcsPerNode);
  for (auto _ : state) {
    ScreenOnlyBackend backend;
    RunContext ctx(posixFileSystem(), backend);
    ctx.vars.assign("VCODE", std::string("D"));
    // Each phase's time and the pages it had mapped in.
    const auto phase = [&state](const char* name, const auto& run) {
      const auto start = std::chrono::steady_clock::now();
      const double faults = pageFaults();
      const double cpu = cpuSeconds();
      run();
      state.counters[std::string(name) + "_s"] = secondsSince(start);
      state.counters[std::string(name) + "_cpu_s"] = cpuSeconds() - cpu;
      state.counters[std::string(name) + "_faults"] = pageFaults() - faults;
    };
    const auto start = std::chrono::steady_clock::now();
    const double faults = pageFaults();
    phase("weighting", [&ctx] { weightNetworkArcs(ctx); });
    phase("transitions", [&ctx] { buildTransitionTable(ctx); });
    double cpu = cpuSeconds();
    phase("revision", [&ctx] { reviseTransitions(ctx); });
    const double revisionCpu = cpuSeconds() - cpu;
    phase("reports", [&ctx] { writeArcReports(ctx); });
    ctx.tables.closeAllTables();
    state.counters["total_s"] = secondsSince(start);
    state.counters["total_faults"] = pageFaults() - faults;
    if (ctx.errors.endRequested()) state.SkipWithError("the run ended early");

    // The same comparisons as a bare loop, in this run, on the same values.
    std::vector<double> v = valueMatrix(nodes);
    std::vector<double> transposed = transposedMatrix(v, nodes);
    cpu = cpuSeconds();
    benchmark::DoNotOptimize(bareTripleLoop(v, transposed, nodes));
    const double bareCpu = cpuSeconds() - cpu;
    state.counters["revision_cpu_s"] = revisionCpu;
    state.counters["bare_loop_cpu_s"] = bareCpu;
    state.counters["revision_per_bare"] = revisionCpu / bareCpu;
  }
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_NetworkPhases)->Args({kNodes, 1})->Args({kNodes, 0})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zephranol
