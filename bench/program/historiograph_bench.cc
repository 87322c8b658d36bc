// The historiograph of a large network laid out and drawn: 1024 papers over
// 31 years and 3000 citation arcs, each from a paper to an earlier one, a
// tenth of them revised; with and without the rows by year, all of it
// (--all) and the default selection of the 40 most cited.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "program/historiograph.h"
#include "program/historiograph_svg.h"

namespace zephranol {
namespace {

constexpr long kPapers = 1024;
constexpr int kArcs = 3000;
constexpr int kFirstYear = 1980;
constexpr int kYears = 31;
constexpr int kRevisedOneIn = 10;

RunResults network(bool years) {
  RunResults r;
  for (long n = 1; n <= kPapers; ++n) {
    const int year = kFirstYear + static_cast<int>((n - 1) * kYears / kPapers);
    r.nodes.push_back({n, "AUTHOR " + std::to_string(n) +
                              (years ? ", " + std::to_string(year) : std::string()) +
                              ", J EXAMPLE, V1, P" + std::to_string(n)});
  }
  std::mt19937 random(7);
  for (int i = 0; i < kArcs; ++i) {
    const long citing = std::uniform_int_distribution<long>(2, kPapers)(random);
    const long cited = std::uniform_int_distribution<long>(1, citing - 1)(random);
    const bool revised = i % kRevisedOneIn == 0 && cited + 1 < citing;
    const long via = revised ? std::uniform_int_distribution<long>(cited + 1, kPapers)(random) : 0;
    r.arcs.push_back({citing, cited, "438.90242476", revised, via,
                      revised ? "100.00000000" : "", revised ? "200.00000000" : ""});
  }
  return r;
}

void drawLargeNetwork(benchmark::State& state) {
  if (!kDrawingBuiltIn) {
    state.SkipWithError("built without Graphviz's library");
    return;
  }
  const Historiograph plan = planHistoriograph(
      network(state.range(0) != 0), DrawChoice{std::nullopt, state.range(1) != 0});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string problem;
    const auto svg = historiographPicture(plan, PictureFormat::Svg, problem);
    if (!svg) {
      state.SkipWithError(problem.c_str());
      return;
    }
    bytes = svg->size();
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(drawLargeNetwork)
    ->ArgNames({"years", "all"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace zephranol
