// The historiograph planned from hand-built results: years read from labels,
// label bytes made UTF-8, hover texts of papers and arcs; and, where the
// program is built with Graphviz, the drawing it lays out.
#include "program/historiograph.h"

#include <gtest/gtest.h>

#include <regex>

#include "program/historiograph_svg.h"

namespace zephranol {
namespace {

TEST(Historiograph, YearOfLabel) {
  const struct {
    std::string_view label;
    std::optional<int> year;
  } cases[] = {
      {"AUTHOR A, 1998, J INF SCI EXAMPLE, V24, P101", 1998},
      {"SMITH J 2004 SCIENTOMETRICS V59 P1", 2004},
      {"1987", 1987},
      {"(2001)", 2001},
      {"V1234, P5", std::nullopt},         // a volume, not a year
      {"P2001A", std::nullopt},            // a page
      {"12345, 2003", 2003},               // five digits are no year
      {"0999, 3000, 1999", 1999},          // outside 1000 to 2999
      {"AUTHOR 1000, 1987, J DOC", 1987},  // HistCite's field first
      {"AUTHOR 1000 J DOC", 1000},
      {"A, 1990 , B", 1990},
      {"NO YEAR HERE", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(labelYear(c.label), c.year) << c.label;
}

RunResults sample() {
  RunResults r;
  r.nodes = {{1, "AUTHOR A, 1998, \"QUOTED\" & <TAGGED>"},
             {2, "AUTHOR B, 1998, J DOC"},
             {3, "AUTHOR C, 2001, R\xE9SUM\xE9"},
             {4, ""}};
  r.arcs = {{2, 1, "438.90242476", false, 0, "", ""},
            {3, 1, "10.00000000", true, 2, "2.00000000", "1.00000000"},
            {3, 2, "2.00000000", false, 0, "", ""}};
  return r;
}

TEST(Historiograph, PapersRowsAndArcs) {
  // Paper 4 has no arc: only --all draws it.
  EXPECT_EQ(planHistoriograph(sample()).papers.size(), 3u);
  const Historiograph plan = planHistoriograph(sample(), DrawChoice{std::nullopt, true});
  ASSERT_EQ(plan.papers.size(), 4u);
  EXPECT_EQ(plan.papers[0].title, "1: AUTHOR A, 1998, \"QUOTED\" & <TAGGED>");
  EXPECT_EQ(plan.papers[2].title, "3: AUTHOR C, 2001, RéSUMé");  // Windows-1252

  EXPECT_EQ(plan.papers[3].title, "4");
  EXPECT_EQ(plan.papers[0].year, 1998);
  EXPECT_EQ(plan.papers[3].year, std::nullopt);
  EXPECT_EQ(plan.years, (std::vector<int>{1998, 2001}));
  ASSERT_EQ(plan.arcs.size(), 3u);
  EXPECT_EQ(plan.arcs[0].title, "2 → 1: 438.90242476");
  EXPECT_FALSE(plan.arcs[0].revised);
  EXPECT_EQ(plan.arcs[1].title,
            "3 → 1: 10.00000000, revised: via 2 (3 → 2: 2.00000000, 2 → 1: 1.00000000)");
  EXPECT_TRUE(plan.arcs[1].revised);
  EXPECT_EQ(plan.arcs[1].via, 2);
}

// Labels that are all valid UTF-8 are taken as they are.
TEST(Historiograph, Utf8Labels) {
  RunResults r;
  r.nodes = {{1, "MÜLLER, 1998"}, {2, "Œ ‘QUOTED’, 1999"}};
  const Historiograph plan = planHistoriograph(r, DrawChoice{std::nullopt, true});
  EXPECT_EQ(plan.papers[0].title, "1: MÜLLER, 1998");
  EXPECT_EQ(plan.papers[1].title, "2: Œ ‘QUOTED’, 1999");
}

TEST(Historiograph, NoYearsNoRows) {
  RunResults r;
  r.nodes = {{1, "A"}, {2, "B"}};
  r.arcs = {{2, 1, "1.00000000", false, 0, "", ""}};
  EXPECT_TRUE(planHistoriograph(r).years.empty());
}

// The text of the group with this id, from its start tag to its end.
std::string group(const std::string& svg, const std::string& id) {
  const std::size_t start = svg.find("<g id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

TEST(HistoriographDrawing, EveryPaperAndArcWithItsTitle) {
  if (!kDrawingBuiltIn) GTEST_SKIP() << "built without Graphviz's library";
  std::string problem;
  const auto svg = historiographPicture(planHistoriograph(sample(), DrawChoice{std::nullopt, true}),
                                        PictureFormat::Svg, problem);
  ASSERT_TRUE(svg) << problem;
  EXPECT_NE(svg->find("<svg"), std::string::npos);
  EXPECT_NE(group(*svg, "paper1").find(
                "<title>1: AUTHOR A, 1998, &quot;QUOTED&quot; &amp; &lt;TAGGED&gt;</title>"),
            std::string::npos)
      << group(*svg, "paper1");
  EXPECT_NE(group(*svg, "paper3").find("RéSUMé"), std::string::npos);
  EXPECT_NE(group(*svg, "paper4").find("<title>4</title>"), std::string::npos);
  EXPECT_NE(group(*svg, "year1998").find("<title>1998</title>"), std::string::npos);
  EXPECT_NE(group(*svg, "year2001").find("class=\"node year\""), std::string::npos);

  const std::string direct = group(*svg, "arc1");
  EXPECT_NE(direct.find("class=\"edge arc\""), std::string::npos) << direct;
  EXPECT_NE(direct.find("<title>2 → 1: 438.90242476</title>"), std::string::npos) << direct;
  EXPECT_EQ(direct.find("red"), std::string::npos) << direct;
  const std::string revised = group(*svg, "arc2");
  EXPECT_NE(revised.find("class=\"edge arc revised\""), std::string::npos) << revised;
  EXPECT_NE(revised.find("stroke=\"red\""), std::string::npos) << revised;
  EXPECT_NE(revised.find("stroke-dasharray"), std::string::npos) << revised;
  EXPECT_NE(revised.find(">via 2</text>"), std::string::npos) << revised;
  EXPECT_NE(revised.find("revised: via 2"), std::string::npos) << revised;
  EXPECT_NE(group(*svg, "arc3").find("<title>3 → 2: 2.00000000</title>"), std::string::npos);
}

// The vertical place of a paper's circle.
double paperY(const std::string& svg, long number) {
  static const std::regex ellipse("<ellipse[^>]* cy=\"(-?[0-9.]+)\"");
  const std::string g = group(svg, paperId(number));
  std::smatch m;
  if (!std::regex_search(g, m, ellipse)) return 0;
  return std::stod(m[1]);
}

TEST(HistoriographDrawing, RowsRunDownInTime) {
  if (!kDrawingBuiltIn) GTEST_SKIP() << "built without Graphviz's library";
  RunResults r;
  // Paper 3 cites nothing and is cited by none: its year alone places it
  // (drawn with --all, which keeps it).
  r.nodes = {{1, "A, 1990"}, {2, "B, 1990"}, {3, "C, 1995"}, {4, "D, 2000"}};
  r.arcs = {{4, 1, "1.00000000", false, 0, "", ""}, {2, 1, "1.00000000", false, 0, "", ""}};
  std::string problem;
  const auto svg = historiographPicture(planHistoriograph(r, DrawChoice{std::nullopt, true}),
                                        PictureFormat::Svg, problem);
  ASSERT_TRUE(svg) << problem;
  EXPECT_EQ(paperY(*svg, 1), paperY(*svg, 2));  // one row for one year
  EXPECT_LT(paperY(*svg, 2), paperY(*svg, 3));  // SVG's y grows downwards
  EXPECT_LT(paperY(*svg, 3), paperY(*svg, 4));
}

TEST(HistoriographDrawing, ArcToAPaperWithoutVertex) {
  if (!kDrawingBuiltIn) GTEST_SKIP() << "built without Graphviz's library";
  RunResults r;
  r.nodes = {{1, "A"}};
  r.arcs = {{5, 1, "1.00000000", false, 0, "", ""}};
  std::string problem;
  const auto svg = historiographPicture(planHistoriograph(r), PictureFormat::Svg, problem);
  ASSERT_TRUE(svg) << problem;
  EXPECT_NE(group(*svg, "paper5").find("<title>5</title>"), std::string::npos);
  EXPECT_NE(group(*svg, "arc1").find("<title>5 → 1: 1.00000000</title>"), std::string::npos);
}

}  // namespace
}  // namespace zephranol
