// Worker threads that compute the plain loops of divergence pairs ahead of
// the run thread. They only compute: the run thread hands them the pairs of
// whole records of iij.dbf whose two matrices are in memory, and takes each
// sum back in record order, doing everything else (files, screen, errors)
// itself, so a run does the same visible things in the same order whatever
// the number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "divergence/divergence_kernel.h"

namespace zephranol {

// What a worker found: the sum of all terms, or that a divisor is zero.
struct PairSum {
  double sum = 0.0;
  bool complete = false;
};

class PairWorkers {
 public:
  // Starts up to `threads` - 1 workers (fewer when the system refuses
  // more): the run thread, which takes the sums, computes the pairs no
  // worker has come to. REQUIRES: threads >= 2.
  explicit PairWorkers(unsigned threads);
  // Stops the workers within a block of terms and waits for them all.
  ~PairWorkers();
  PairWorkers(const PairWorkers&) = delete;
  PairWorkers& operator=(const PairWorkers&) = delete;

  // Hands over the pairs of one record, indexed by column. The frequencies
  // must stay unchanged while the pool lives.
  void submit(long long record, std::vector<PairTerms> pairs);
  bool submitted(long long record) const;

  // The sum of pair (record, column): computed here when no worker has
  // claimed it yet, else once the worker has it. Nothing when the pair was
  // not handed over or no worker could be started, or when `keepWaiting`
  // (called every few milliseconds, or between blocks of terms, while the
  // sum is not there) returns false.
  std::optional<PairSum> take(long long record, std::size_t column,
                              const std::function<bool()>& keepWaiting);

  // Forgets the records before `record` that no worker is busy with.
  void release(long long record);

 private:
  struct Batch {
    long long record = 0;
    std::vector<PairTerms> pairs;
    std::vector<PairSum> sums;
    std::unique_ptr<std::atomic<bool>[]> done;
    std::size_t next = 0;  // the first pair no worker has claimed
    int busy = 0;          // workers computing pairs of this record
  };

  // Pairs [begin, end) of a batch that one thread computes.
  struct Claim {
    Batch* batch = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  void work();
  Batch* find(long long record) const;
  // Claims whole pairs up to about kTermsPerClaim terms from the oldest
  // batch with pairs nobody has claimed; no batch when there are none.
  // REQUIRES: mutex_ held.
  Claim claimSome();
  // Computes the claimed pairs, marking each done; false when `stop` asked
  // to stop between blocks of terms (the pairs not done stay not done).
  bool compute(const Claim& claim, const std::function<bool()>& stop);

  mutable std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable sumsReady_;
  std::deque<std::unique_ptr<Batch>> batches_;  // oldest record first
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace zephranol
