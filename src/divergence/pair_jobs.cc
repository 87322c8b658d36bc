// Divergence pairs as jobs of the worker pool.
#include "divergence/pair_jobs.h"

#include <algorithm>

namespace zephranol {

namespace {

// Terms of one job (whole pairs, at least one): enough to make handing it
// over negligible, few enough to share a record's pairs out.
constexpr std::size_t kTermsPerJob = 1 << 15;
// Terms between two looks at the stop flag: well under a millisecond.
constexpr std::size_t kTermsPerStopCheck = 4096;

}  // namespace

PairJobs::PairJobs(WorkerPool& pool) : runThread_(std::this_thread::get_id()), work_(pool) {}

PairJobs::~PairJobs() { stop_.store(true, std::memory_order_relaxed); }

void PairJobs::submit(long long record, std::vector<PairTerms> pairs) {
  auto batch = std::make_unique<Batch>();
  batch->record = record;
  batch->sums.resize(pairs.size());
  batch->pairs = std::move(pairs);
  Batch& b = *batch;
  batches_.push_back(std::move(batch));
  std::size_t begin = 0;
  while (begin < b.pairs.size()) {
    std::size_t end = begin;
    std::size_t terms = 0;
    while (end < b.pairs.size() && (end == begin || terms < kTermsPerJob)) {
      terms += b.pairs[end].count;
      ++end;
    }
    b.jobEnds.push_back(end);
    work_.submit([this, &b, begin, end] { compute(b, begin, end); });
    begin = end;
  }
}

PairJobs::Batch* PairJobs::find(long long record) const {
  for (const auto& b : batches_) {
    if (b->record == record) return b.get();
  }
  return nullptr;
}

bool PairJobs::submitted(long long record) const { return find(record) != nullptr; }

bool PairJobs::takeOldestJob(const std::function<bool()>& keepWaiting) {
  for (const auto& b : batches_) {
    if (b->jobsTaken < b->jobEnds.size()) {
      keepWaiting_ = &keepWaiting;
      const bool taken = work_.takeOldest(keepWaiting);
      keepWaiting_ = nullptr;
      // A job this thread gave up holds sums that are not whole.
      if (!taken || stop_.load(std::memory_order_relaxed)) return false;
      ++b->jobsTaken;
      return true;
    }
  }
  return false;
}

std::optional<PairSum> PairJobs::take(long long record, std::size_t column,
                                      const std::function<bool()>& keepWaiting) {
  Batch* batch = find(record);
  if (batch == nullptr || column >= batch->pairs.size() || batch->pairs[column].count == 0) {
    return std::nullopt;
  }
  while (batch->jobsTaken == 0 || batch->jobEnds[batch->jobsTaken - 1] <= column) {
    if (stop_.load(std::memory_order_relaxed) || !keepWaiting() || !takeOldestJob(keepWaiting)) {
      stop_.store(true, std::memory_order_relaxed);
      return std::nullopt;
    }
  }
  return batch->sums[column];
}

void PairJobs::release(long long record) {
  while (!batches_.empty() && batches_.front()->record < record &&
         batches_.front()->jobsTaken == batches_.front()->jobEnds.size()) {
    batches_.pop_front();
  }
}

void PairJobs::compute(Batch& batch, std::size_t begin, std::size_t end) {
  const bool onRunThread = std::this_thread::get_id() == runThread_;
  for (std::size_t i = begin; i < end; ++i) {
    const PairTerms& pair = batch.pairs[i];
    PairSum result;
    result.complete = true;
    for (std::size_t from = 0; from < pair.count && result.complete; from += kTermsPerStopCheck) {
      // A run that ends does not wait for the rest: a partial sum is never
      // taken, for the jobs are dropped with it.
      if (stop_.load(std::memory_order_relaxed)) return;
      if (onRunThread && keepWaiting_ != nullptr && !(*keepWaiting_)()) {
        stop_.store(true, std::memory_order_relaxed);
        return;
      }
      result.complete = addTerms(pair.qs, pair.ps, from,
                                 std::min(pair.count, from + kTermsPerStopCheck), result.sum);
    }
    batch.sums[i] = result;
  }
}

}  // namespace zephranol
