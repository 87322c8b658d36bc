// The one pool of workers: its parallel loop, and the same threads serving
// every shape in turn.
#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ordered_work.h"
#include "core/parallel_loop.h"

namespace zephranol {
namespace {

class ParallelLoopTest : public testing::TestWithParam<unsigned> {};

TEST_P(ParallelLoopTest, EveryItemRunsOnce) {
  WorkerPool pool(GetParam());
  constexpr std::size_t kItems = 1000;
  std::vector<std::atomic<int>> runs(kItems);
  const bool whole = parallelLoop(
      pool, kItems,
      [&runs](std::size_t i, const LoopGoing& going) {
        if (!going()) return false;
        ++runs[i];
        return true;
      },
      [] { return true; });
  EXPECT_TRUE(whole);
  for (std::size_t i = 0; i < kItems; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
}

TEST_P(ParallelLoopTest, AStopFromTheRunThreadEndsEveryThread) {
  // The run is ending: items from 100 on go on until told to stop, which
  // only the run thread's answer does; the loop returns only once every
  // thread has left its item.
  WorkerPool pool(GetParam());
  std::atomic<int> inside{0};
  int asked = 0;
  const bool whole = parallelLoop(
      pool, 100000,
      [&inside](std::size_t i, const LoopGoing& going) {
        if (i < 100) return going();
        ++inside;
        while (going()) std::this_thread::yield();
        --inside;
        return false;
      },
      [&asked] { return ++asked < 50; });
  EXPECT_FALSE(whole);
  EXPECT_EQ(asked, 50);
  EXPECT_EQ(inside.load(), 0);
}

TEST_P(ParallelLoopTest, AnItemThatGivesUpStopsTheLoop) {
  // No stop was asked: an item ends the loop on its own, and the loop must
  // not answer that every item ran to its end.
  WorkerPool pool(GetParam());
  std::atomic<int> ran{0};
  const bool whole = parallelLoop(
      pool, 1000,
      [&ran](std::size_t i, const LoopGoing&) {
        ++ran;
        return i != 5;
      },
      [] { return true; });
  EXPECT_FALSE(whole);
  EXPECT_GE(ran.load(), 6);
}

TEST_P(ParallelLoopTest, WhatAnItemThrowsIsThrownOnceEveryThreadHasLeft) {
  WorkerPool pool(GetParam());
  std::atomic<int> inside{0};
  EXPECT_THROW(parallelLoop(
                   pool, 500,
                   [&](std::size_t i, const LoopGoing& going) {
                     ++inside;
                     if (i == 77) {
                       --inside;
                       throw std::bad_alloc();
                     }
                     const bool go = going();
                     --inside;
                     return go;
                   },
                   {}),
               std::bad_alloc);
  EXPECT_EQ(inside.load(), 0);
  // The pool is whole after a failure: the next loop runs every item.
  std::atomic<int> ran{0};
  EXPECT_TRUE(parallelLoop(pool, 300, [&ran](std::size_t, const LoopGoing&) { return ++ran > 0; }, {}));
  EXPECT_EQ(ran.load(), 300);
}

TEST_P(ParallelLoopTest, OnePoolServesEveryShapeWithTheSameThreads) {
  // N threads means the run thread and N - 1 workers, whatever shape the
  // work takes and however many phases come one after the other.
  const unsigned threads = GetParam();
  WorkerPool pool(threads);
  const std::thread::id runThread = std::this_thread::get_id();
  std::mutex mutex;
  std::set<std::thread::id> seen;
  const auto note = [&] {
    std::lock_guard lock(mutex);
    seen.insert(std::this_thread::get_id());
  };
  for (int phase = 0; phase < 3; ++phase) {
    {
      OrderedWork work(pool);
      for (int j = 0; j < 200; ++j) {
        work.submit([&note] {
          note();
          std::this_thread::yield();
        });
      }
      while (work.pending() > 0) work.takeOldest();
    }
    parallelLoop(
        pool, 200,
        [&note](std::size_t, const LoopGoing&) {
          note();
          std::this_thread::yield();
          return true;
        },
        {});
  }
  seen.erase(runThread);
  EXPECT_LE(seen.size(), threads - 1);
  EXPECT_EQ(pool.workers(), threads - 1);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelLoopTest, testing::Values(1u, 2u, 7u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return std::to_string(info.param) + "Threads";
                         });

}  // namespace
}  // namespace zephranol
