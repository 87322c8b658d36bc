// Titles put into an SVG by group id: only the groups named, only their own
// first title, the text escaped.
#include "program/svg_titles.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

TEST(SvgTitles, ReplacedByGroupId) {
  const std::string svg =
      "<svg><g id=\"graph0\" class=\"graph\">\n<title>g</title>\n"
      "<g id=\"paper1\" class=\"node paper\">\n<title>1</title>\n<ellipse/></g>\n"
      "<g id=\"arc1\" class=\"edge arc\">\n<title>1&#45;&gt;2</title>\n<path/></g>\n"
      "<g id=\"paper2\" class=\"node\">\n<ellipse/><text>x</text><title>inner</title></g>\n"
      "</g></svg>";
  const std::string out =
      retitledSvg(svg, {{"paper1", "1: A & 'B' <C>"}, {"arc1", "2 → 1: 1.5"}, {"paper2", "two"}});
  EXPECT_EQ(out,
            "<svg><g id=\"graph0\" class=\"graph\">\n<title>g</title>\n"
            "<g id=\"paper1\" class=\"node paper\">\n<title>1: A &amp; &apos;B&apos; &lt;C&gt;</title>\n<ellipse/></g>\n"
            "<g id=\"arc1\" class=\"edge arc\">\n<title>2 → 1: 1.5</title>\n<path/></g>\n"
            // A group whose first element is no title keeps what it has.
            "<g id=\"paper2\" class=\"node\">\n<ellipse/><text>x</text><title>inner</title></g>\n"
            "</g></svg>");
  EXPECT_EQ(retitledSvg(svg, {}), svg);
  // Cut short: what is there is kept.
  EXPECT_EQ(retitledSvg("<g id=\"paper1", {{"paper1", "x"}}), "<g id=\"paper1");
  EXPECT_EQ(retitledSvg("<g id=\"a\">\n<title>1", {{"a", "x"}}), "<g id=\"a\">\n<title>1");
}

}  // namespace
}  // namespace zephranol
