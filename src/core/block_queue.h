// BlockQueue: blocks of records that the run thread fills in order, hands to
// worker threads for a computation, and takes back in the same order a few
// blocks later (see OrderedWork). Spent blocks are used again: on a long
// walk, fresh memory for every block would cost more than the work it holds.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "core/ordered_work.h"

namespace zephranol {

// Block: default-constructible, with a `count` of records in use.
template <typename Block>
class BlockQueue {
 public:
  // Two blocks per computing thread (the run thread among them) are handed
  // over before the first is taken back.
  explicit BlockQueue(WorkerPool& pool)
      : ahead_(kBlocksAheadPerThread * pool.threads()), work_(pool) {}

  // A block to fill, empty.
  Block& fresh() {
    if (spare_.empty()) {
      open_ = std::make_unique<Block>();
    } else {
      open_ = std::move(spare_.back());
      spare_.pop_back();
    }
    open_->count = 0;
    return *open_;
  }
  // Hands the block from fresh() to `compute` (called with it on some
  // thread); true when one is due to be taken back.
  template <typename Compute>
  bool submit(Compute compute) {
    Block& block = *open_;
    inFlight_.push_back(std::move(open_));
    work_.submit([&block, compute] { compute(block); });
    return inFlight_.size() > ahead_;
  }
  bool empty() const { return inFlight_.empty(); }
  // The oldest block handed over, computed; valid until the next take.
  // REQUIRES: !empty().
  Block& take() {
    work_.takeOldest();
    if (taken_) spare_.push_back(std::move(taken_));
    taken_ = std::move(inFlight_.front());
    inFlight_.pop_front();
    return *taken_;
  }

 private:
  static constexpr std::size_t kBlocksAheadPerThread = 2;
  std::size_t ahead_;
  std::unique_ptr<Block> open_;
  std::unique_ptr<Block> taken_;
  std::deque<std::unique_ptr<Block>> inFlight_;
  std::vector<std::unique_ptr<Block>> spare_;
  // Declared last, so destroyed first: the workers are gone before the
  // blocks they write into.
  OrderedWork work_;
};

// The walk of every block pipeline: while `more()`, a fresh block is filled
// (`fill(block)`; false stops the walk at once) and handed to `compute`, and
// the blocks come back in order to `use` (false stops the walk) a few blocks
// later; at the end the blocks still out are taken and used in order. True
// when the walk went to its end.
template <typename Block, typename More, typename Fill, typename Compute, typename Use>
bool walkBlocks(WorkerPool& pool, More more, Fill fill, Compute compute, Use use) {
  BlockQueue<Block> queue(pool);
  while (more()) {
    Block& block = queue.fresh();
    if (!fill(block)) return false;
    if (queue.submit(compute) && !use(queue.take())) return false;
  }
  while (!queue.empty()) {
    if (!use(queue.take())) return false;
  }
  return true;
}

}  // namespace zephranol
