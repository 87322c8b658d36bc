// --network on a large citation network: 10,000 papers over 40 years and a
// million arcs in Pajek's list form, each line a cited paper followed by
// those citing it, with a partition of years; read, directed, cleaned,
// selected (--top 2046, since a run holds no more) and written as bytes.
// The goal is about a second for the whole, with memory proportional to
// the arcs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "networkimport/network_files.h"
#include "networkimport/network_shape.h"
#include "networkimport/pajek_reader.h"

namespace zephranol {
namespace {

constexpr int kPapers = 10000;
constexpr int kArcs = 1000000;
constexpr int kFirstYear = 1970;
constexpr int kYears = 40;
constexpr long kKept = 2046;

int yearOf(int paper) { return kFirstYear + (paper - 1) * kYears / kPapers; }

// The network as the public networks in list form write it, and its years.
std::pair<std::string, std::string> network() {
  std::mt19937 random(11);
  std::vector<std::vector<int>> citingOf(kPapers + 1);
  for (int i = 0; i < kArcs; ++i) {
    const int citing = std::uniform_int_distribution<int>(2, kPapers)(random);
    const int cited = std::uniform_int_distribution<int>(1, citing - 1)(random);
    citingOf[cited].push_back(citing);
  }
  std::string net = "*Vertices " + std::to_string(kPapers) + "\r\n";
  for (int n = 1; n <= kPapers; ++n) {
    net += std::to_string(n) + " \"AUTHOR " + std::to_string(n) + ", J EXAMPLE, V1, P" +
           std::to_string(n) + "\"\r\n";
  }
  net += "*Arcslist\r\n";
  for (int n = 1; n <= kPapers; ++n) {
    if (citingOf[n].empty()) continue;
    net += std::to_string(n);
    for (int citing : citingOf[n]) net += ' ' + std::to_string(citing);
    net += "\r\n";
  }
  std::string years = "*Vertices " + std::to_string(kPapers) + "\r\n";
  for (int n = 1; n <= kPapers; ++n) years += std::to_string(yearOf(n)) + "\r\n";
  return {net, years};
}

void BM_NetworkImport(benchmark::State& state) {
  const auto [net, years] = network();
  for (auto _ : state) {
    PajekInput input = readPajekNetwork(net, "big.net");
    const YearColumn column = readYearPartition(years, "big.clu");
    for (std::size_t i = 0; i < column.size(); ++i) input.graph.papers[i].year = column[i];
    const ShapedNetwork shaped = shapeNetwork(input.graph, {false, kKept, {}, {}});
    const std::string bytes = histciteNetBytes(input.graph, shaped);
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(papersCsvBytes(input.graph, shaped).data());
  }
  state.counters["arcs/s"] = benchmark::Counter(static_cast<double>(kArcs) *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NetworkImport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephranol
