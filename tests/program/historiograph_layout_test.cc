// The historiograph's layout on crowded plans: no arc through a paper it
// does not join, and the texts of revised arcs on no paper and on no other
// text, wherever they are put.
#include "program/historiograph_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zephranol {
namespace {

// Papers over a few years, each citing up to `cites` earlier ones, a share
// of the arcs revised: the shape of a run whose matrices make most arcs
// revised, where the texts crowd the most.
Historiograph crowdedPlan(unsigned seed, long papers, int cites, double revisedShare) {
  std::mt19937 random(seed);
  Historiograph plan;
  for (long n = 1; n <= papers; ++n) {
    plan.papers.push_back({n, 1990 + static_cast<int>(n / 6), "", "", 0});
  }
  std::size_t position = 0;
  for (long n = 2; n <= papers; ++n) {
    std::uniform_int_distribution<long> earlier(1, n - 1);
    std::bernoulli_distribution revised(revisedShare);
    std::vector<long> cited;
    for (int k = 0; k < cites; ++k) cited.push_back(earlier(random));
    std::sort(cited.begin(), cited.end());
    cited.erase(std::unique(cited.begin(), cited.end()), cited.end());
    for (long c : cited) {
      const bool isRevised = revised(random);
      plan.arcs.push_back({n, c, isRevised, isRevised ? n - 1 : 0, "", "1", 1.0, ++position});
    }
  }
  for (const DrawnPaper& p : plan.papers) plan.years.push_back(*p.year);
  plan.years.erase(std::unique(plan.years.begin(), plan.years.end()), plan.years.end());
  return plan;
}

struct Box {
  double left, top, right, bottom;
};

Box viaBox(const DrawnArc& arc, Point centre) {
  const double half = static_cast<double>(("via " + std::to_string(arc.via)).size()) *
                      kPaperCharacterWidth / 2;
  return {centre.x - half, centre.y - kPaperLineHeight / 2, centre.x + half,
          centre.y + kPaperLineHeight / 2};
}

TEST(HistoriographLayout, ViaTextsCoverNoPaperAndNoOtherText) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const Historiograph plan = crowdedPlan(seed, 40, 3, 0.8);
    const HistoriographLayout layout = layOutHistoriograph(plan, KeySize{});
    std::vector<Box> placed;
    std::size_t revised = 0;
    for (std::size_t i = 0; i < plan.arcs.size(); ++i) {
      revised += plan.arcs[i].revised;
      const auto& at = layout.arcs[i].viaLabel;
      if (!at) continue;
      ASSERT_TRUE(plan.arcs[i].revised) << "seed " << seed << ", arc " << i;
      const Box b = viaBox(plan.arcs[i], *at);
      for (const Point& c : layout.papers) {
        const double x = std::clamp(c.x, b.left, b.right), y = std::clamp(c.y, b.top, b.bottom);
        EXPECT_GE(std::hypot(x - c.x, y - c.y), layout.radius)
            << "seed " << seed << ": the text of arc " << i << " covers a paper";
      }
      for (const Box& o : placed) {
        EXPECT_FALSE(b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom)
            << "seed " << seed << ": the text of arc " << i << " covers another";
      }
      placed.push_back(b);
    }
    // Most texts still find a place.
    EXPECT_GT(placed.size() * 2, revised) << "seed " << seed;
  }
}

TEST(HistoriographLayout, NoArcThroughAPaperItDoesNotJoin) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const Historiograph plan = crowdedPlan(seed, 60, 4, 0.3);
    const HistoriographLayout layout = layOutHistoriograph(plan, KeySize{});
    for (std::size_t i = 0; i < plan.arcs.size(); ++i) {
      const std::size_t citing = static_cast<std::size_t>(plan.arcs[i].citing - 1);
      const std::size_t cited = static_cast<std::size_t>(plan.arcs[i].cited - 1);
      EXPECT_FALSE(curveTouchesCircle(layout.arcs[i].curve, layout.papers, layout.radius, citing,
                                      cited))
          << "seed " << seed << ", arc " << plan.arcs[i].citing << " -> " << plan.arcs[i].cited;
    }
  }
}

}  // namespace
}  // namespace zephranol
