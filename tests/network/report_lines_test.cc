// The lines of the arc reports.
#include "network/report_lines.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

// Checks the exact text that the arc-line functions append: a transition gets five-character node
// texts and numbers with 8 decimals, a function is run on an empty string, and the whole result is
// compared, so blanks and signs count too.
NumValue fieldValue(double v) { return NumValue::dbl(v, 10, 8); }

TransitionFields transition(const char* citing, const char* cited, double value) {
  TransitionFields t;
  t.citing = citing;
  t.cited = cited;
  t.value = fieldValue(value);
  return t;
}

// The line `append` gives on its own.
std::string line(void (*append)(std::string&, const TransitionFields&),
                 const TransitionFields& t) {
  std::string text;
  append(text, t);
  return text;
}

TEST(ReportLines, DirectAndRevisedArcs) {
  EXPECT_EQ(line(appendDirectArcLine, transition("1    ", "2    ", 1)),
            "1     2     1.00000000 c Green");
  EXPECT_EQ(line(appendDirectArcLine, transition("2    ", "2    ", 0)),
            "2     2     0.00000000 c Green");
  EXPECT_EQ(line(appendRevisedArcLine, transition("3    ", "1    ", 10)),
            "3     1     -10.00000000 p Dots c Red");
}

TEST(ReportLines, LegsOfARevisedArc) {
  TransitionFields t = transition("3    ", "1    ", 10);
  t.firstLeg = fieldValue(2);
  t.secondLeg = fieldValue(1);
  // The node between the legs is a number of width 6, yet the lines expect a bare "2", while the
  // node texts keep their trailing blanks: "2 1     1.00000000".
  t.via = NumValue::int32(2, 6);
  EXPECT_EQ(line(appendFirstLegLine, t), "3     2 2.00000000 c Green");
  EXPECT_EQ(line(appendSecondLegLine, t), "2 1     1.00000000 c Red");
  EXPECT_EQ(line(appendReplacedArcLine, t), "3     1     -10.00000000");
}

}  // namespace
}  // namespace zephranol
