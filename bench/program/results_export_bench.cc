// zephranol --export at the largest size: a finished run of 1024 nodes and
// 3000 arcs held in memory (arcvals1.txt alone is a million lines, 36 MB),
// read back and written as CSV and GraphML. The files are the run's own
// shapes; the values are made up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "program/results_export.h"
#include "support/memory_file_system.h"

namespace zephranol {
namespace {

// Times exportResults over files built once, before the loop, in an in-memory file system. A
// single pass over the full matrix of node pairs fills arcvals1.txt and arcvals2.txt and remembers
// each value, so that the arcs of hist2.txt carry the same numbers. The random generator has a
// fixed seed, and one file system serves all iterations.
constexpr long kNodes = 1024;
constexpr std::size_t kArcs = 3000;
constexpr int kRevisedEvery = 97;  // about one transition in a hundred

// Pads on the right to five characters: 7 becomes "7" and four spaces. Numbers of more than five
// digits would be cut, so kNodes has to stay below 100000.
std::string field5(long n) {
  std::string s = std::to_string(n);
  s.resize(5, ' ');
  return s;
}

std::string valueText(std::mt19937& random) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8f", std::uniform_real_distribution<>(0, 2000)(random));
  return text;
}

void writeRun(testsupport::MemoryFileSystem& fs) {
  std::mt19937 random(7);
  std::string header = "\r\n*Vertices " + std::to_string(kNodes);
  for (long n = 1; n <= kNodes; ++n) {
    header += "\r\n" + std::to_string(n) + " \"AUTHOR " + std::to_string(n) + ", 1998, J EXAMPLE\"";
  }
  header += "\r\n*Arcs";
  // The set drops repeated pairs, so the loop runs on until 3000 distinct arcs exist, and it
  // yields them ordered by citing, then cited. Drawing cited below citing rules out self-citations
  // and cycles.
  std::set<std::pair<long, long>> arcs;
  while (arcs.size() < kArcs) {
    const long citing = std::uniform_int_distribution<long>(2, kNodes)(random);
    arcs.insert({citing, std::uniform_int_distribution<long>(1, citing - 1)(random)});
  }
  std::string all = header, revised = header;
  std::vector<std::string> values(kNodes * kNodes);
  for (long i = 1; i <= kNodes; ++i) {
    for (long j = 1; j <= kNodes; ++j) {
      const std::string v = valueText(random);
      values[(i - 1) * kNodes + (j - 1)] = v;
      // In row 1 the first hit is j = 43, as 1024 + 43 = 97 * 11. The last node is the
      // intermediate of each revised pair, so it can't also be the cited one.
      if ((i * kNodes + j) % kRevisedEvery == 0 && j < kNodes) {
        all += "\r\n" + field5(i) + " " + field5(j) + " -" + v + " p Dots c Red";
        // A revised pair takes three lines here: both legs through node 1024, then the pair itself
        // with its value negated.
        revised += "\r\n" + field5(i) + " " + std::to_string(kNodes) + " 1.0 c Green";
        revised += "\r\n" + std::to_string(kNodes) + " " + field5(j) + " 1.0 c Red";
        revised += "\r\n" + field5(i) + " " + field5(j) + " -" + v;
      } else {
        all += "\r\n" + field5(i) + " " + field5(j) + " " + v + " c Green";
      }
    }
  }
  std::string network = header;
  for (const auto& [citing, cited] : arcs) {
    network += "\r\n" + std::to_string(citing) + " " + std::to_string(cited) + " " +
               values[(citing - 1) * kNodes + (cited - 1)];
  }
  fs.files["hist2.txt"] = network + '\x1a';
  fs.files["arcvals1.txt"] = all + "\r\n\x1a";
  fs.files["arcvals2.txt"] = revised + "\r\n\x1a";
}

void BM_ExportAt1024Nodes(benchmark::State& state) {
  testsupport::MemoryFileSystem fs;
  writeRun(fs);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (exportResults(fs, out, err) != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(fs.files["citations.graphml"].size());
  }
  state.counters["arcvals1_MB"] = static_cast<double>(fs.files["arcvals1.txt"].size()) / 1e6;
}
BENCHMARK(BM_ExportAt1024Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephranol
