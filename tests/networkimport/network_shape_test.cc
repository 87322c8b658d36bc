// The direction rule, the numbering in time order, repeated arcs and
// self-loops, and the three selections.
#include "networkimport/network_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephranol {
namespace {

// Papers "p1".."pn" with the given years (0: unknown), links as given.
CitationGraph graphOf(const std::vector<int>& years,
                      const std::vector<std::pair<unsigned, unsigned>>& links,
                      bool undirected = false) {
  CitationGraph graph;
  for (std::size_t i = 0; i < years.size(); ++i) {
    Paper paper{"p" + std::to_string(i + 1), "", std::nullopt};
    if (years[i] != 0) paper.year = years[i];
    graph.papers.push_back(paper);
  }
  for (auto [from, to] : links) graph.links.push_back({from - 1, to - 1, undirected});
  return graph;
}

std::vector<Arc> arcs(std::vector<Arc> list) { return list; }

TEST(NetworkShape, DirectionByYearsThenByOrder) {
  const struct {
    const char* what;
    CitationGraph graph;
    bool asIs;
    bool reversed;
    bool byYears;
    std::vector<Arc> expected;
  } cases[] = {
      // Most arcs from the earlier paper to the later: all reversed.
      {"years, forward", graphOf({1990, 1991, 1992}, {{1, 2}, {1, 3}, {3, 2}}), false, true, true,
       arcs({{2, 1}, {2, 3}, {3, 1}})},
      {"years, already citing to cited", graphOf({1990, 1991, 1992}, {{2, 1}, {3, 1}, {2, 3}}),
       false, false, true, arcs({{2, 1}, {2, 3}, {3, 1}})},
      {"as is", graphOf({1990, 1991, 1992}, {{1, 2}, {1, 3}}), true, false, true,
       arcs({{1, 2}, {1, 3}})},
      // No years: the input's order, lower to higher being cited to citing.
      {"order, forward", graphOf({0, 0, 0}, {{1, 2}, {2, 3}, {3, 1}}), false, true, false,
       arcs({{1, 3}, {2, 1}, {3, 2}})},
      {"order, backward", graphOf({0, 0, 0}, {{2, 1}, {3, 2}}), false, false, false,
       arcs({{2, 1}, {3, 2}})},
      // Equal years decide nothing: the order does.
      {"equal years", graphOf({1990, 1990}, {{1, 2}}), false, true, false, arcs({{2, 1}})},
  };
  for (const auto& c : cases) {
    const ShapedNetwork shaped = shapeNetwork(c.graph, {c.asIs, {}, {}, {}});
    EXPECT_EQ(shaped.direction.reversed, c.reversed) << c.what;
    EXPECT_EQ(shaped.direction.byYears, c.byYears) << c.what;
    EXPECT_EQ(shaped.arcs, c.expected) << c.what;
  }
}

TEST(NetworkShape, EdgesRunFromTheLaterPaper) {
  // Years first, then the input's order where the years are equal.
  const ShapedNetwork shaped =
      shapeNetwork(graphOf({1995, 1990, 1990}, {{2, 1}, {1, 3}, {2, 3}}, true), {});
  // Numbered by year: p2 is 1, p3 is 2, p1 is 3.
  EXPECT_EQ(shaped.order, (std::vector<std::uint32_t>{1, 2, 0}));
  EXPECT_EQ(shaped.arcs, arcs({{2, 1}, {3, 1}, {3, 2}}));
  EXPECT_EQ(shaped.undirected, 3u);
}

TEST(NetworkShape, RepeatsAndSelfLoopsDroppedAndCounted) {
  const ShapedNetwork shaped =
      shapeNetwork(graphOf({0, 0, 0}, {{2, 1}, {2, 1}, {3, 3}, {3, 1}, {2, 1}, {1, 2}}), {});
  EXPECT_EQ(shaped.arcs, arcs({{1, 2}, {2, 1}, {3, 1}}));
  EXPECT_EQ(shaped.repeated, 2u);
  EXPECT_EQ(shaped.selfLoops, 1u);
  EXPECT_EQ(shaped.citationsInput, (std::vector<std::size_t>{2, 1, 0}));
}

TEST(NetworkShape, TimeOrderWithUnknownYearsLast) {
  const ShapedNetwork shaped = shapeNetwork(graphOf({2001, 0, 1999, 2001, 1999}, {}), {});
  EXPECT_EQ(shaped.order, (std::vector<std::uint32_t>{2, 4, 0, 3, 1}));
}

TEST(NetworkShape, SelectionsRenumberTheKept) {
  // p1..p5 in years 1990..1994; citations: p1 by 4, p2 by 2, p3 by 2, p4 by 1.
  const CitationGraph graph = graphOf(
      {1990, 1991, 1992, 1993, 1994},
      {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {3, 2}, {4, 2}, {4, 3}, {5, 3}, {5, 4}});
  const struct {
    const char* what;
    ShapeOptions options;
    std::vector<std::uint32_t> order;
    std::vector<Arc> arcs;
  } cases[] = {
      // Ties of p2 and p3 go to the earlier year.
      {"top 2", {false, 2, {}, {}}, {0, 1}, arcs({{2, 1}})},
      {"top 3", {false, 3, {}, {}}, {0, 1, 2}, arcs({{2, 1}, {3, 1}, {3, 2}})},
      {"years", {false, {}, std::pair{1992, 1994}, {}}, {2, 3, 4}, arcs({{2, 1}, {3, 1}, {3, 2}})},
      {"keep", {false, {}, {}, std::vector<std::string>{"p5", "p2", "p9"}}, {1, 4}, arcs({})},
      {"years and top", {false, 1, std::pair{1992, 1994}, {}}, {2}, arcs({})},
  };
  for (const auto& c : cases) {
    const ShapedNetwork shaped = shapeNetwork(graph, c.options);
    EXPECT_EQ(shaped.order, c.order) << c.what;
    EXPECT_EQ(shaped.arcs, c.arcs) << c.what;
    EXPECT_EQ(shaped.inputArcs, 9u) << c.what;
  }
  EXPECT_EQ(shapeNetwork(graph, {false, {}, {}, std::vector<std::string>{"p9"}}).unknownKeep, 1u);
  EXPECT_THROW(shapeNetwork(graphOf({0, 0}, {}), {false, {}, std::pair{1990, 1999}, {}}),
               NetworkInputError);
}

TEST(NetworkShape, AnExportsLinksAreNeverTurned) {
  // Most links from the earlier paper to the later (early access, errata):
  // a network would be reversed, the records of an export are not, with or
  // without --as-is.
  CitationGraph graph = graphOf({1990, 1991, 1992}, {{1, 2}, {1, 3}, {3, 2}});
  graph.citingToCited = true;
  for (bool asIs : {false, true}) {
    const ShapedNetwork shaped = shapeNetwork(graph, {asIs, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(shaped.direction.reversed);
    EXPECT_EQ(shaped.arcs, arcs({{1, 2}, {1, 3}, {3, 2}}));
  }
}

TEST(NetworkShape, KeepByIdOrByTheDoiOfARecord) {
  CitationGraph graph = graphOf({1990, 1991, 1992, 1993}, {{2, 1}, {3, 1}, {4, 2}});
  graph.citingToCited = true;
  graph.records = {{"10.1/A", "", {}}, {"", "", {}}, {"10.1/c", "", {}}, {"10.1/d", "", {}}};
  ShapeOptions options;
  options.keep = std::vector<std::string>{"p2", "https://doi.org/10.1/a", "DOI 10.1/C", "p9",
                                          "10.1/zz"};
  const ShapedNetwork shaped = shapeNetwork(graph, options);
  EXPECT_EQ(shaped.order, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(shaped.arcs, arcs({{2, 1}, {3, 1}}));
  EXPECT_EQ(shaped.unknownKeep, 2u);
}

}  // namespace
}  // namespace zephranol
