// The papers --draw chooses: the whole network up to 60 papers, else the
// most cited within it (ties: earlier year, lower number), --top and --all,
// papers without arcs left out; and the caption that says so.
#include "program/draw_selection.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

// Papers 1..n, paper k cited by `cited[k-1]` later papers of a star below it.
RunResults starNetwork(long n, const std::vector<long>& cited) {
  RunResults r;
  for (long k = 1; k <= n; ++k) r.nodes.push_back({k, ""});
  long citing = n;
  for (std::size_t k = 0; k < cited.size(); ++k) {
    for (long c = 0; c < cited[k]; ++c) r.arcs.push_back({citing--, static_cast<long>(k) + 1, "1", false, 0, "", ""});
  }
  return r;
}

TEST(DrawSelection, MostCitedWithTiesByYearThenNumber) {
  // Paper 1 cited 7 times, 2 and 3 three times each (3 of the earlier year).
  RunResults r = starNetwork(70, {5, 3, 3, 1});
  r.arcs.push_back({3, 1, "1", false, 0, "", ""});
  r.arcs.push_back({2, 1, "1", false, 0, "", ""});
  std::vector<std::optional<int>> years(70, 2000);
  years[1] = 2001;
  years[2] = 1999;
  const DrawSelection s = selectPapers(r, years, DrawChoice{2, false});
  EXPECT_EQ(s.papers, (std::vector<long>{1, 3}));
  ASSERT_EQ(s.arcs.size(), 1u);
  EXPECT_EQ(r.arcs[s.arcs[0]].citing, 3);
  // Without years the lower number wins the tie.
  const DrawSelection byNumber = selectPapers(r, std::vector<std::optional<int>>(70), {2, false});
  EXPECT_EQ(byNumber.papers, (std::vector<long>{1, 2}));
}

TEST(DrawSelection, DefaultWholeOrTop40AndCaptions) {
  RunResults small = starNetwork(8, {3, 2});
  const DrawSelection whole = selectPapers(small, std::vector<std::optional<int>>(8), {});
  EXPECT_EQ(whole.papers.size(), 7u);  // 1, 2 and the five that cite them; 3 has no arc
  EXPECT_EQ(whole.leftOut, 1u);
  EXPECT_EQ(selectionCaption(whole), "7 of 8 papers (1 without arcs left out), 5 arcs");
  const DrawSelection all = selectPapers(small, std::vector<std::optional<int>>(8), {std::nullopt, true});
  EXPECT_EQ(all.papers.size(), 8u);
  EXPECT_EQ(selectionCaption(all), "8 papers, 5 arcs");

  // 396 papers in a chain, each citing the one before: all cited once but the last.
  RunResults chain;
  for (long k = 1; k <= 396; ++k) chain.nodes.push_back({k, ""});
  for (long k = 2; k <= 396; ++k) chain.arcs.push_back({k, k - 1, "1", false, 0, "", ""});
  const DrawSelection top = selectPapers(chain, std::vector<std::optional<int>>(396), {});
  EXPECT_EQ(top.papers.size(), 40u);
  EXPECT_EQ(top.papers.front(), 1);
  EXPECT_EQ(top.papers.back(), 40);
  EXPECT_EQ(selectionCaption(top), "40 of 396 papers, the most cited within the network; 39 of 395 arcs");
}

}  // namespace
}  // namespace zephranol
