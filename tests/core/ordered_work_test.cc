// Jobs computed ahead by the pool's workers and taken back in order.
#include "core/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/block_queue.h"

namespace zephranol {
namespace {

class OrderedWorkTest : public testing::TestWithParam<unsigned> {};

TEST_P(OrderedWorkTest, EveryJobHasRunWhenTakenInTheOrderGiven) {
  constexpr int kJobs = 300;
  std::vector<int> results(kJobs, -1);
  WorkerPool pool(GetParam());
  OrderedWork work(pool);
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
    WorkerPool pool(GetParam());
  OrderedWork work(pool);
    for (int j = 0; j < kJobs; ++j) {
      work.submit([&started] {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      });
    }
  }
  EXPECT_LT(started.load(), kJobs);
}

TEST_P(OrderedWorkTest, WhatAJobThrowsIsThrownByItsTake) {
  // Memory running out on a worker ends the run on the run thread, at the
  // job's turn, as it would on one thread; the jobs before it are taken as
  // usual and those after it can still be taken.
  constexpr int kJobs = 40;
  constexpr int kFailing = 17;
  std::vector<int> results(kJobs, -1);
  WorkerPool pool(GetParam());
  OrderedWork work(pool);
  for (int j = 0; j < kJobs; ++j) {
    work.submit([&results, j] {
      if (j == kFailing) throw std::bad_alloc();
      results[j] = j;
    });
  }
  for (int j = 0; j < kJobs; ++j) {
    if (j == kFailing) {
      EXPECT_THROW(work.takeOldest(), std::bad_alloc);
      continue;
    }
    work.takeOldest();
    EXPECT_EQ(results[j], j);
  }
}

struct NumberBlock {
  std::size_t count = 0;
  std::vector<int> in;
  std::vector<int> out;
};

class BlockQueueTest : public testing::TestWithParam<unsigned> {};

TEST_P(BlockQueueTest, ManyBlocksComeBackInOrderAndReusedBlocksKeepNothing) {
  // Far more blocks than are ever in flight, of varying sizes, so that
  // every block is reused many times: a reused block that kept any record
  // of its last use would show in the sums.
  constexpr int kBlocks = 200;
  WorkerPool pool(GetParam());
  BlockQueue<NumberBlock> queue(pool);
  int next = 0;
  int taken = 0;
  const auto check = [&](NumberBlock& block) {
    const int size = taken % 7 + 1;
    ASSERT_EQ(block.out.size(), static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) EXPECT_EQ(block.out[i], 2 * (taken * 10 + i));
    ++taken;
  };
  for (; next < kBlocks; ++next) {
    NumberBlock& block = queue.fresh();
    block.in.clear();
    for (int i = 0; i < next % 7 + 1; ++i) block.in.push_back(next * 10 + i);
    block.count = block.in.size();
    const bool due = queue.submit([](NumberBlock& b) {
      b.out.clear();
      for (int v : b.in) b.out.push_back(2 * v);
    });
    if (due) check(queue.take());
  }
  while (!queue.empty()) check(queue.take());
  EXPECT_EQ(taken, kBlocks);
}

TEST_P(BlockQueueTest, AFailingBlockIsThrownByItsTakeAndAnEarlyEndLeavesNoWorker) {
  WorkerPool pool(GetParam());
  BlockQueue<NumberBlock> queue(pool);
  for (int b = 0; b < 3; ++b) {
    NumberBlock& block = queue.fresh();
    block.count = 1;
    queue.submit([b](NumberBlock&) {
      if (b == 1) throw std::runtime_error("block 1");
    });
  }
  queue.take();
  EXPECT_THROW(queue.take(), std::runtime_error);
  // The third block is left in flight: the queue goes with it.
}

INSTANTIATE_TEST_SUITE_P(Threads, BlockQueueTest, testing::Values(1u, 2u, 7u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

INSTANTIATE_TEST_SUITE_P(Threads, OrderedWorkTest, testing::Values(1u, 2u, 7u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

}  // namespace
}  // namespace zephranol
