// Jobs computed ahead on worker threads and taken back in order.
#include "run/core/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zephranol {
namespace {

class OrderedWorkTest : public testing::TestWithParam<unsigned> {};

TEST_P(OrderedWorkTest, EveryJobHasRunWhenTakenInTheOrderGiven) {
  constexpr int kJobs = 300;
  std::vector<int> results(kJobs, -1);
  OrderedWork work(GetParam());
  int taken = 0;
  for (int j = 0; j < kJobs; ++j) {
    work.submit([&results, j] { results[j] = j * j; });
    // Taken now and then, as a reader that keeps a few blocks ahead does.
    while (work.pending() > 3) {
      work.takeOldest();
      EXPECT_EQ(results[taken], taken * taken);
      ++taken;
    }
  }
  while (work.pending() > 0) {
    work.takeOldest();
    EXPECT_EQ(results[taken], taken * taken);
    ++taken;
  }
  EXPECT_EQ(taken, kJobs);
}

TEST_P(OrderedWorkTest, EndingWithJobsLeftWaitsOnlyForThoseRunning) {
  // A run that ends early drops what it gave: the jobs being computed are
  // finished, the others never start, and no worker is left behind.
  constexpr int kJobs = 1000;  // 20 ms each: seconds of work for all workers
  std::atomic<int> started{0};
  {
    OrderedWork work(GetParam());
    for (int j = 0; j < kJobs; ++j) {
      work.submit([&started] {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      });
    }
  }
  EXPECT_LT(started.load(), kJobs);
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedWorkTest, testing::Values(1u, 2u, 7u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

}  // namespace
}  // namespace zephranol
