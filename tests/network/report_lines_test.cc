// The lines of the arc reports.
#include "network/report_lines.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

NumValue fieldValue(double v) { return NumValue::dbl(v, 10, 8); }

TransitionFields transition(const char* citing, const char* cited, double value) {
  TransitionFields t;
  t.citing = citing;
  t.cited = cited;
  t.value = fieldValue(value);
  return t;
}

TEST(ReportLines, DirectAndRevisedArcs) {
  EXPECT_EQ(directArcLine(transition("1    ", "2    ", 1)), "1     2     1.00000000 c Green");
  EXPECT_EQ(directArcLine(transition("2    ", "2    ", 0)), "2     2     0.00000000 c Green");
  EXPECT_EQ(revisedArcLine(transition("3    ", "1    ", 10)),
            "3     1     -10.00000000 p Dots c Red");
}

TEST(ReportLines, LegsOfARevisedArc) {
  TransitionFields t = transition("3    ", "1    ", 10);
  t.firstLeg = fieldValue(2);
  t.secondLeg = fieldValue(1);
  t.via = NumValue::int32(2, 6);
  EXPECT_EQ(firstLegLine(t), "3     2 2.00000000 c Green");
  EXPECT_EQ(secondLegLine(t), "2 1     1.00000000 c Red");
  EXPECT_EQ(replacedArcLine(t), "3     1     -10.00000000");
}

}  // namespace
}  // namespace zephranol
