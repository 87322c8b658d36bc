// Arc lines taken apart and weighted.
#include "network/arc_line.h"

#include <gtest/gtest.h>

#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {
namespace {

constexpr int kLineLength = 254;

std::string field(std::string line) {
  line.resize(kLineLength, ' ');
  return line;
}

struct UnusualLine {
  const char* line;
  double citing;
  double cited;
  const char* stored;  // with the value 0 (citing node not a record) or 188.72187554
};

TEST(ArcLine, UnusualShapes) {
  const NumValue value = NumValue::dbl(188.72187554, 10, 8);
  const NumValue zero = NumValue::dbl(0, 10, 8);
  const UnusualLine cases[] = {
      {" 1 2", 1, 2, " 1 2 188.72187554"},
      {"1  2", 1, 2, "1  2 188.72187554"},
      {"1 2 3", 1, 2, "1 2 3 188.72187554"},
      {"9 2", 9, 2, "9 2 0.00000000"},
      {"1 4", 1, 4, nullptr},
      {"", 0, 0, nullptr},
  };
  for (const UnusualLine& c : cases) {
    ArcLineParts parts = splitArcLine(field(c.line));
    ArcLineParts nodes = arcNodeTexts(field(c.line));
    EXPECT_EQ(textToNumber(nodes.citing).asDouble(), c.citing) << c.line;
    EXPECT_EQ(textToNumber(nodes.cited).asDouble(), c.cited) << c.line;
    if (c.stored) {
      bool known = c.citing >= 1 && c.citing <= 3;
      EXPECT_EQ(weightedArcLine(parts, known ? value : zero), c.stored);
    }
  }
}

// Arcs as network tools write them: the numbers are read after blanks and
// tabs, the line written back is the line itself, one space and the value.
TEST(ArcLine, NodeNumbersAfterBlanksOrTabs) {
  const NumValue value = NumValue::dbl(188.72187554, 10, 8);
  const UnusualLine cases[] = {
      {"1 2", 1, 2, "1 2 188.72187554"},
      {"       1       2", 1, 2, "       1       2 188.72187554"},
      {"       1       2       1", 1, 2, "       1       2       1 188.72187554"},
      {"      12      30     1.5", 12, 30, "      12      30     1.5 188.72187554"},
      {"1\t2", 1, 2, "1\t2  188.72187554"},
      {"1\t2\t1", 1, 2, "1\t2\t1  188.72187554"},
      {"\t1\t2", 1, 2, "\t1\t2  188.72187554"},
      {"  1\t \t2  ", 1, 2, "  1\t \t2 188.72187554"},
      {"1 \t2", 1, 2, "1 \t2 188.72187554"},
      {"\t\t", 0, 0, "\t\t  188.72187554"},
      {"    *Edges", 0, 0, "    *Edges 188.72187554"},
  };
  for (const UnusualLine& c : cases) {
    const std::string line = field(c.line);
    ArcLineParts nodes = arcNodeTexts(line);
    EXPECT_EQ(textToNumber(nodes.citing).asDouble(), c.citing) << c.line;
    EXPECT_EQ(textToNumber(nodes.cited).asDouble(), c.cited) << c.line;
    EXPECT_EQ(weightedArcLine(splitArcLine(line), value), c.stored) << c.line;
  }
}

// For a line of two numbers one space apart with nothing before them, the
// node texts are the parts of the line itself.
TEST(ArcLine, PlainArcsReadTheirNumbersFromTheirOwnParts) {
  for (const char* line : {"1 2", "1  2", "1 2 3", "12 345", "9 2", "1 x"}) {
    ArcLineParts parts = splitArcLine(field(line));
    ArcLineParts nodes = arcNodeTexts(field(line));
    EXPECT_EQ(nodes.citing, parts.citing) << line;
    EXPECT_EQ(nodes.cited, parts.cited) << line;
  }
}

TEST(ArcLine, LineWithoutSpaceKeepsAllOfItAfterALeadingSpace) {
  std::string line = "2" + std::string(kLineLength - 1, 'x');
  ArcLineParts parts = splitArcLine(line);
  EXPECT_EQ(parts.citing, "");
  EXPECT_EQ(parts.cited, line);
  EXPECT_EQ(textToNumber(parts.cited).asDouble(), 2.0);
  EXPECT_EQ(textToNumber(arcNodeTexts(line).cited).asDouble(), 2.0);
  EXPECT_EQ(substring(weightedArcLine(parts, NumValue::dbl(0, 10, 8)), 1, kLineLength),
            std::string(" ").append(line, 0, kLineLength - 1));
}

}  // namespace
}  // namespace zephranol
