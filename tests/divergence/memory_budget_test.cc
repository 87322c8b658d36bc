// The matrices' memory budget: half of what the machine and the address-
// space limit leave once what the process maps and the stacks of its
// threads to come are taken off the limit.
#include "divergence/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zephranol {
namespace {

constexpr std::uint64_t kMB = 1 << 20;

TEST(MemoryBudget, LeavesRoomForWhatIsMappedAndTheThreadsStacks) {
  const struct {
    std::uint64_t physical, limit, inUse;
    unsigned threads;
    std::uint64_t budget;
  } cases[] = {
      {16384 * kMB, UINT64_MAX, 40 * kMB, 8, 8192 * kMB},  // no limit: half the memory
      {16384 * kMB, 150 * kMB, 30 * kMB, 8, 28 * kMB},     // 150 - 30 - 8 x 8, halved
      {16384 * kMB, 150 * kMB, 30 * kMB, 1, 56 * kMB},
      {100 * kMB, 1000 * kMB, 0, 1, 50 * kMB},              // the machine is the smaller
      {16384 * kMB, 60 * kMB, 30 * kMB, 8, 0},              // nothing left: files only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matrixBudgetWithin(c.physical, c.limit, c.inUse, c.threads, 8 * kMB), c.budget)
        << c.limit / kMB << " MB, " << c.threads << " threads";
  }
}

}  // namespace
}  // namespace zephranol
