// The plain loops of divergence pairs computed by the pool's workers ahead of
// the run thread. They only compute: the run thread hands over the pairs of
// whole records of iij.dbf whose two matrices are in memory, as jobs of a
// few pairs each, and takes each sum back in record order (OrderedWork),
// doing everything else (files, screen, errors) itself, so a run does the
// same visible things in the same order whatever the number of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/ordered_work.h"
#include "core/worker_pool.h"
#include "divergence/divergence_kernel.h"

namespace zephranol {

// What a job found: the sum of all terms, or that a divisor is zero.
struct PairSum {
  double sum = 0.0;
  bool complete = false;
};

class PairJobs {
 public:
  // Made on the run thread, which takes the sums.
  explicit PairJobs(WorkerPool& pool);
  // Stops the jobs being computed within a block of terms and waits for
  // them; the others are dropped.
  ~PairJobs();
  PairJobs(const PairJobs&) = delete;
  PairJobs& operator=(const PairJobs&) = delete;

  // Hands over the pairs of one record, indexed by column; records come in
  // ascending order. The frequencies must stay unchanged while this lives.
  void submit(long long record, std::vector<PairTerms> pairs);
  bool submitted(long long record) const;

  // The sum of pair (record, column), once the job that holds it is taken
  // back (jobs not yet started are computed here meanwhile). Nothing when
  // the pair was not handed over, or when `keepWaiting` returns false; it
  // is asked before each job is taken, every few milliseconds while a
  // worker has the job, and between blocks of terms of the jobs this thread
  // computes, so that a cancel is seen within a pair of any size. Once it
  // has said no, nothing more is taken.
  std::optional<PairSum> take(long long record, std::size_t column,
                              const std::function<bool()>& keepWaiting);

  // Forgets the records before `record` whose jobs are all taken back.
  void release(long long record);

 private:
  struct Batch {
    long long record = 0;
    std::vector<PairTerms> pairs;
    std::vector<PairSum> sums;
    std::vector<std::size_t> jobEnds;  // the column after each job's last pair
    std::size_t jobsTaken = 0;
  };

  Batch* find(long long record) const;
  // Takes the oldest job back; it belongs to the first batch with jobs out.
  // False when `keepWaiting` gave the take up.
  bool takeOldestJob(const std::function<bool()>& keepWaiting);
  void compute(Batch& batch, std::size_t begin, std::size_t end);

  std::deque<std::unique_ptr<Batch>> batches_;  // oldest record first
  const std::thread::id runThread_;
  // What the run thread's take asks, while it computes jobs itself.
  const std::function<bool()>* keepWaiting_ = nullptr;
  std::atomic<bool> stop_{false};
  // Last, so that the jobs are gone before the batches they write into.
  OrderedWork work_;
};

}  // namespace zephranol
