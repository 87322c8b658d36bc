// The check's lines: counts with their thousands grouped.
#include "program/check_report.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

TEST(CheckReport, GroupedCounts) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},       {7, "7"},         {999, "999"},           {1000, "1,000"},
      {1988, "1,988"}, {223005, "223,005"}, {1234567, "1,234,567"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(groupedCount(n), text) << n;
}

}  // namespace
}  // namespace zephranol
