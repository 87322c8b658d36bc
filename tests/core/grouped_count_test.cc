// Counts with their thousands grouped, as every message and caption writes
// them.
#include "core/grouped_count.h"

#include <gtest/gtest.h>

#include <utility>

namespace zephranol {
namespace {

TEST(GroupedCount, CommasBetweenGroupsOfThree) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},        {7, "7"},           {12, "12"},           {999, "999"},
      {1000, "1,000"}, {1402, "1,402"},    {1988, "1,988"},      {223005, "223,005"},
      {1000000, "1,000,000"}, {1234567, "1,234,567"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(groupedCount(n), text) << n;
}

}  // namespace
}  // namespace zephranol
