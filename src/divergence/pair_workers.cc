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
  std::atomic<bool>& done = batch->done[column];
  while (!done.load(std::memory_order_acquire)) {
    if (column >= batch->next) {
      // No worker has come to it yet: this thread claims the pairs up to
      // it and computes them, rather than wait.
      const std::size_t begin = batch->next;
      batch->next = column + 1;
      ++batch->busy;
      lock.unlock();
      bool going = true;
      for (std::size_t i = begin; i <= column && going; ++i) {
        if (batch->pairs[i].count == 0) continue;
        std::optional<PairSum> sum = sumOf(batch->pairs[i], [&] { return !keepWaiting(); });
        going = sum.has_value();
        if (going) {
          batch->sums[i] = *sum;
          batch->done[i].store(true, std::memory_order_release);
        }
      }
      lock.lock();
      --batch->busy;
      sumsReady_.notify_all();
      if (!going) return std::nullopt;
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

void PairWorkers::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Batch* batch = nullptr;
    workAvailable_.wait(lock, [&] {
      if (stop_.load()) return true;
      for (const auto& b : batches_) {
        if (b->next < b->pairs.size()) {
          batch = b.get();
          return true;
        }
      }
      return false;
    });
    if (stop_.load()) return;
    // Claim whole pairs up to about kTermsPerClaim terms.
    const std::size_t begin = batch->next;
    std::size_t end = begin;
    std::size_t terms = 0;
    while (end < batch->pairs.size() && (end == begin || terms < kTermsPerClaim)) {
      terms += batch->pairs[end].count;
      ++end;
    }
    batch->next = end;
    ++batch->busy;
    lock.unlock();

    const auto stopping = [this] { return stop_.load(std::memory_order_relaxed); };
    for (std::size_t i = begin; i < end; ++i) {
      const PairTerms& pair = batch->pairs[i];
      if (pair.count == 0) continue;
      std::optional<PairSum> sum = sumOf(pair, stopping);
      if (!sum) break;
      batch->sums[i] = *sum;
      batch->done[i].store(true, std::memory_order_release);
    }

    lock.lock();
    --batch->busy;
    sumsReady_.notify_all();
  }
}

}  // namespace zephranol
