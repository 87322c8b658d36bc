// The worker pool of the divergence pairs.
#include "divergence/pair_workers.h"

#include <algorithm>
#include <chrono>

#include "core/worker_threads.h"
#include "divergence/divergence_kernel.h"

namespace zephranol {

namespace {

// Terms a worker claims at once (whole pairs, at least one): enough to make
// the claim's locking negligible, few enough to share a record's pairs out.
constexpr std::size_t kTermsPerClaim = 1 << 15;
// Terms between two looks at the stop flag: well under a millisecond.
constexpr std::size_t kTermsPerStopCheck = 4096;
constexpr std::chrono::milliseconds kWaitSlice{5};

// The sum of a pair's terms, looking at `stop` between blocks of terms:
// nothing when it was set meanwhile, for a partial sum is no sum.
std::optional<PairSum> sumOf(const PairTerms& pair, const std::function<bool()>& stop) {
  PairSum result;
  result.complete = true;
  for (std::size_t from = 0; from < pair.count && result.complete; from += kTermsPerStopCheck) {
    if (stop()) return std::nullopt;
    result.complete = addTerms(pair.qs, pair.ps, from,
                               std::min(pair.count, from + kTermsPerStopCheck), result.sum);
  }
  return result;
}

}  // namespace

PairWorkers::PairWorkers(unsigned threads) {
  // The run thread is one of the `threads`: it computes the pairs no worker
  // has claimed when it comes to them.
  startThreads(threads_, threads - 1, [this] { work(); });
}

PairWorkers::~PairWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_.store(true);
  }
  workAvailable_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PairWorkers::submit(long long record, std::vector<PairTerms> pairs) {
  auto batch = std::make_unique<Batch>();
  batch->record = record;
  batch->sums.resize(pairs.size());
  batch->done = std::make_unique<std::atomic<bool>[]>(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) batch->done[i].store(pairs[i].count == 0);
  batch->pairs = std::move(pairs);
  {
    std::lock_guard lock(mutex_);
    batches_.push_back(std::move(batch));
  }
  workAvailable_.notify_all();
}

PairWorkers::Batch* PairWorkers::find(long long record) const {
  for (const auto& b : batches_) {
    if (b->record == record) return b.get();
  }
  return nullptr;
}

bool PairWorkers::submitted(long long record) const {
  std::lock_guard lock(mutex_);
  return find(record) != nullptr;
}

std::optional<PairSum> PairWorkers::take(long long record, std::size_t column,
                                         const std::function<bool()>& keepWaiting) {
  std::unique_lock lock(mutex_);
  Batch* batch = find(record);
  // Without a worker (the system refused them all) the run thread computes
  // every pair itself.
  if (threads_.empty() || batch == nullptr || column >= batch->pairs.size() ||
      batch->pairs[column].count == 0) {
    return std::nullopt;
  }
  const auto stopping = [&keepWaiting] { return !keepWaiting(); };
  std::atomic<bool>& done = batch->done[column];
  while (!done.load(std::memory_order_acquire)) {
    // Rather than wait, this thread computes: the pairs up to the one it
    // needs when no worker has come to them, else whatever pairs no worker
    // has claimed yet, as a worker would.
    Claim claim;
    if (column >= batch->next) {
      claim = Claim{batch, batch->next, column + 1};
      batch->next = column + 1;
      ++batch->busy;
    } else {
      claim = claimSome();
    }
    if (claim.batch != nullptr) {
      lock.unlock();
      const bool complete = compute(claim, stopping);
      lock.lock();
      --claim.batch->busy;
      sumsReady_.notify_all();
      if (!complete) return std::nullopt;
      continue;
    }
    sumsReady_.wait_for(lock, kWaitSlice);
    if (done.load(std::memory_order_acquire)) break;
    lock.unlock();
    const bool wait = keepWaiting();
    lock.lock();
    if (!wait) return std::nullopt;
  }
  return batch->sums[column];
}

void PairWorkers::release(long long record) {
  std::lock_guard lock(mutex_);
  std::erase_if(batches_, [&](const std::unique_ptr<Batch>& b) {
    return b->record < record && b->busy == 0;
  });
}

PairWorkers::Claim PairWorkers::claimSome() {
  for (const auto& b : batches_) {
    if (b->next >= b->pairs.size()) continue;
    // Whole pairs up to about kTermsPerClaim terms.
    const std::size_t begin = b->next;
    std::size_t end = begin;
    std::size_t terms = 0;
    while (end < b->pairs.size() && (end == begin || terms < kTermsPerClaim)) {
      terms += b->pairs[end].count;
      ++end;
    }
    b->next = end;
    ++b->busy;
    return Claim{b.get(), begin, end};
  }
  return {};
}

bool PairWorkers::compute(const Claim& claim, const std::function<bool()>& stop) {
  for (std::size_t i = claim.begin; i < claim.end; ++i) {
    const PairTerms& pair = claim.batch->pairs[i];
    if (pair.count == 0) continue;
    std::optional<PairSum> sum = sumOf(pair, stop);
    if (!sum) return false;
    claim.batch->sums[i] = *sum;
    claim.batch->done[i].store(true, std::memory_order_release);
  }
  return true;
}

void PairWorkers::work() {
  const auto stopping = [this] { return stop_.load(std::memory_order_relaxed); };
  std::unique_lock lock(mutex_);
  for (;;) {
    Claim claim;
    workAvailable_.wait(lock, [&] {
      if (stop_.load()) return true;
      claim = claimSome();
      return claim.batch != nullptr;
    });
    if (stop_.load()) {
      if (claim.batch != nullptr) --claim.batch->busy;
      return;
    }
    lock.unlock();
    compute(claim, stopping);
    lock.lock();
    --claim.batch->busy;
    sumsReady_.notify_all();
  }
}

}  // namespace zephranol
