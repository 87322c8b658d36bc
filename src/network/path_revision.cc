// The path revision rule with direct lookups of the second legs.
#include "network/path_revision.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <map>
#include <utility>

#include "core/parallel_loop.h"
#include "values/num_arith.h"

namespace zephranol {

namespace {

using Position = std::uint32_t;
constexpr Position kNoRow = std::numeric_limits<Position>::max();
// A node-by-node matrix is used while it stays within this many cells per
// transition; a table with scattered node numbers looks its legs up by key.
constexpr std::size_t kDenseCellsPerRow = 4;
constexpr std::size_t kDenseCellsMinimum = 1024;
// Blocks of groups per searching thread: enough that a thread held up by
// other work on the machine leaves its share to the others.
constexpr std::size_t kBlocksPerThread = 16;

// Dense indices for the node numbers of the table, in ascending order.
class NodeIndex {
 public:
  explicit NodeIndex(const std::vector<TransitionRow>& rows) {
    if (rows.empty()) return;
    // The citing node of a row is the cited node of some other row in any
    // complete table, but both are taken so that no table can miss one.
    std::int64_t low = rows[0].cited;
    std::int64_t high = low;
    for (const TransitionRow& r : rows) {
      low = std::min<std::int64_t>({low, r.cited, r.citing});
      high = std::max<std::int64_t>({high, r.cited, r.citing});
    }
    // Node numbers within a range of about the table's size (a table as
    // built: 1 ... VSIZE) are indexed through a table by number; scattered
    // ones are sorted.
    const std::uint64_t range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    if (range < rows.size() + kDenseCellsMinimum) {
      low_ = low;
      direct_.assign(range + 1, kNoRow);
      for (const TransitionRow& r : rows) {
        direct_[r.cited - low] = 0;
        direct_[r.citing - low] = 0;
      }
      for (std::size_t n = 0; n < direct_.size(); ++n) {
        if (direct_[n] == kNoRow) continue;
        direct_[n] = static_cast<Position>(size_++);
      }
      return;
    }
    nodes_.reserve(rows.size());
    for (const TransitionRow& r : rows) {
      if (nodes_.empty() || nodes_.back() != r.cited) nodes_.push_back(r.cited);
      if (nodes_.back() != r.citing) nodes_.push_back(r.citing);
    }
    std::sort(nodes_.begin(), nodes_.end());
    nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
    size_ = nodes_.size();
  }
  std::size_t size() const { return size_; }
  // REQUIRES: `node` is a node of the table.
  Position of(std::int64_t node) const {
    if (!direct_.empty()) return direct_[node - low_];
    return static_cast<Position>(std::lower_bound(nodes_.begin(), nodes_.end(), node) -
                                 nodes_.begin());
  }

 private:
  std::size_t size_ = 0;
  std::int64_t low_ = 0;
  std::vector<Position> direct_;      // by node - low_: the index, kNoRow for no node
  std::vector<std::int64_t> nodes_;  // the nodes, when not indexed directly
};

// Where the second leg of (k, j) is found: the first row in index order whose
// citing node is k and cited node is j.
class SecondLegs {
 public:
  SecondLegs(const std::vector<TransitionRow>& rows, const NodeIndex& nodes,
             std::vector<Position>& citedIndex)
      : width_(nodes.size()) {
    std::vector<Position> citingIndex(rows.size());
    citedIndex.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      citingIndex[r] = nodes.of(rows[r].citing);
      citedIndex[r] = nodes.of(rows[r].cited);
    }
    // The nodes are at most twice the rows held in memory, far fewer than
    // 2^32, so their square is counted exactly.
    static_assert(sizeof(std::size_t) >= 8, "node-by-node cells counted in 64 bits");
    const std::size_t cells = width_ * width_;
    dense_ = cells <= std::max(kDenseCellsMinimum, rows.size() * kDenseCellsPerRow);
    if (dense_) denseRows_.assign(cells, kNoRow);
    // Later rows never replace earlier ones: the search stops at the first.
    for (std::size_t r = rows.size(); r-- > 0;) {
      std::size_t k = citingIndex[r];
      std::size_t j = citedIndex[r];
      if (dense_) {
        denseRows_[j * width_ + k] = static_cast<Position>(r);
      } else {
        sparseRows_[{j, k}] = static_cast<Position>(r);
      }
    }
  }

  bool dense() const { return dense_; }
  std::size_t width() const { return width_; }
  // The row of the second leg from node index k to node index j, or kNoRow.
  Position row(std::size_t k, std::size_t j) const {
    if (dense_) return denseRows_[j * width_ + k];
    auto it = sparseRows_.find({j, k});
    return it == sparseRows_.end() ? kNoRow : it->second;
  }
  // The rows of the legs into node index j, by intermediate node index.
  // REQUIRES: dense().
  const Position* column(std::size_t j) const { return &denseRows_[j * width_]; }

 private:
  std::size_t width_;
  bool dense_ = false;
  std::vector<Position> denseRows_;  // [j][k]
  std::map<std::pair<std::size_t, std::size_t>, Position> sparseRows_;
};

bool allDoubles(const std::vector<TransitionRow>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](const TransitionRow& r) {
    return r.value.kind == NumKind::Double;
  });
}

// The end of the group that starts at `begin`: the rows with its citing node.
std::size_t groupEnd(const std::vector<TransitionRow>& rows, std::size_t begin) {
  std::size_t end = begin + 1;
  while (end < rows.size() && rows[end].citing == rows[begin].citing) ++end;
  return end;
}

// The last position q below `count` at which firstLegs[q] + secondLegs[q] <
// direct and secondLegs[q] > -1, or kNoRow. Every value is a Double, so
// NumValue addition and comparison are the plain double operations; a
// missing second leg is a not-a-number, which fails the comparisons exactly
// as the -1 that stands for it does.
//
// The rule keeps the last qualifying candidate, so the candidates are tried
// from the last one down and the first that qualifies ends the search: on
// most tables one does near the end. Whether a candidate qualifies is as
// good as random, so the comparisons of a block are gathered into a bit mask
// without branches and without a dependency from one candidate to the next;
// the first block with a bit set holds the answer, its highest bit.
Position lastQualifying(const double* firstLegs, const double* secondLegs, std::size_t count,
                        double direct) {
  constexpr double kMissingLeg = -1.0;
  constexpr std::size_t kBlock = 32;
  constexpr int kMaskBits = 64;
  std::size_t q = count;
  // The candidates above the last whole block, one by one.
  for (const std::size_t blocksEnd = count - count % kBlock; q > blocksEnd;) {
    --q;
    double second = secondLegs[q];
    if ((firstLegs[q] + second < direct) & (second > kMissingLeg)) return static_cast<Position>(q);
  }
  while (q >= kBlock) {
    q -= kBlock;
    std::uint64_t qualifying = 0;
    for (std::size_t t = 0; t < kBlock; ++t) {
      double second = secondLegs[q + t];
      std::uint64_t bit = (firstLegs[q + t] + second < direct) & (second > kMissingLeg);
      qualifying |= bit << t;
    }
    if (qualifying != 0) {
      return static_cast<Position>(q + (kMaskBits - 1 - std::countl_zero(qualifying)));
    }
  }
  return kNoRow;
}

// The second legs v(k, j) of the Double path, looked up by node indices.
struct DoubleLegs {
  std::size_t width;
  std::vector<double> values;     // v of every row
  std::vector<double> legValues;  // [j][k]: v(k, j), or not-a-number
};

// The revisions of the groups that start at starts[first] ... before
// starts[last] (starts ends with rows.size()), appended to `out`; false when
// `keepGoing` gave up (between transitions).
template <typename KeepSearching>
bool reviseGroups(const std::vector<Position>& citedIndex,
                  const SecondLegs& legs, const DoubleLegs& d,
                  const std::vector<std::size_t>& starts, std::size_t first, std::size_t last,
                  std::vector<Revision>& out, const KeepSearching& keepSearching) {
  const std::size_t width = d.width;
  // The second legs of one transition's candidates, when the cited nodes of
  // its group do not simply count up.
  std::vector<double> gathered;
  for (std::size_t g = first; g < last; ++g) {
    const std::size_t begin = starts[g];
    const std::size_t end = starts[g + 1];
    bool consecutive = true;  // cited nodes k, k + 1, ... as a built table lists them
    for (std::size_t q = begin + 1; q < end; ++q) {
      consecutive = consecutive && citedIndex[q] == citedIndex[q - 1] + 1;
    }
    for (std::size_t p = begin; p + 1 < end; ++p) {
      if (!keepSearching(p)) return false;
      const std::size_t next = p + 1;
      const std::size_t count = end - next;
      const double* intoJ = &d.legValues[citedIndex[p] * width];
      const double* secondLegs = intoJ + citedIndex[next];
      if (!consecutive) {
        gathered.resize(count);
        for (std::size_t q = 0; q < count; ++q) gathered[q] = intoJ[citedIndex[next + q]];
        secondLegs = gathered.data();
      }
      Position found = lastQualifying(&d.values[next], secondLegs, count, d.values[p]);
      if (found == kNoRow) continue;
      const std::size_t firstLeg = next + found;
      out.push_back({static_cast<Position>(p), static_cast<Position>(firstLeg),
                     legs.column(citedIndex[p])[citedIndex[firstLeg]]});
    }
  }
  return true;
}

std::vector<Revision> reviseByDoubles(const std::vector<TransitionRow>& rows,
                                      const std::vector<Position>& citedIndex,
                                      const SecondLegs& legs, const KeepGoing& keepGoing,
                                      WorkerPool* pool) {
  DoubleLegs d{legs.width(), std::vector<double>(rows.size()), {}};
  const std::size_t width = d.width;
  for (std::size_t r = 0; r < rows.size(); ++r) d.values[r] = rows[r].value.real;
  d.legValues.assign(width * width, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t j = 0; j < width; ++j) {
    const Position* column = legs.column(j);
    for (std::size_t k = 0; k < width; ++k) {
      if (column[k] != kNoRow) d.legValues[j * width + k] = d.values[column[k]];
    }
  }
  std::vector<std::size_t> starts;
  for (std::size_t begin = 0; begin < rows.size(); begin = groupEnd(rows, begin)) {
    starts.push_back(begin);
  }
  const std::size_t groups = starts.size();
  starts.push_back(rows.size());

  if (pool == nullptr || pool->threads() <= 1 || groups < 2) {
    // Room for every transition is reserved but only touched as it fills.
    std::vector<Revision> revisions;
    revisions.reserve(rows.size());
    const bool whole = reviseGroups(citedIndex, legs, d, starts, 0, groups, revisions,
                                    [&keepGoing](std::size_t p) { return !keepGoing || keepGoing(p); });
    if (!whole) return {};
    return revisions;
  }

  // Blocks of whole groups, taken in turn by every thread; each block's
  // revisions are kept apart and joined in block order, so the result is
  // the one-thread result.
  const std::size_t blocks = std::min<std::size_t>(groups, std::size_t{pool->threads()} * kBlocksPerThread);
  std::vector<std::vector<Revision>> found(blocks);
  std::atomic<std::size_t> searched{0};
  const auto searchBlock = [&](std::size_t b, const LoopGoing& going) {
    const std::size_t first = groups * b / blocks;
    const std::size_t last = groups * (b + 1) / blocks;
    found[b].reserve(starts[last] - starts[first]);
    if (!reviseGroups(citedIndex, legs, d, starts, first, last, found[b],
                      [&going](std::size_t) { return going(); })) {
      return false;
    }
    searched.fetch_add(starts[last] - starts[first]);
    return true;
  };
  const auto asked = [&] { return !keepGoing || keepGoing(searched.load()); };
  // Asked once more at the end, so that a search the workers finished on
  // their own is given up as on one thread.
  const bool whole = parallelLoop(*pool, blocks, searchBlock, asked) && asked();
  if (!whole) return {};
  std::size_t total = 0;
  for (const std::vector<Revision>& block : found) total += block.size();
  std::vector<Revision> revisions;
  revisions.reserve(total);
  for (const std::vector<Revision>& block : found) revisions.insert(revisions.end(), block.begin(), block.end());
  return revisions;
}

// The same rule with NumValue arithmetic, for values of any numeric kind.
std::vector<Revision> reviseByNumValues(const std::vector<TransitionRow>& rows,
                                        const std::vector<Position>& citedIndex,
                                        const SecondLegs& legs, const KeepGoing& keepGoing) {
  std::vector<Revision> revisions;
  const NumValue missingLeg = negateNumber(NumValue::int32(1));
  for (std::size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
    end = groupEnd(rows, begin);
    for (std::size_t p = begin; p < end; ++p) {
      if (keepGoing && !keepGoing(p)) return {};
      Revision revision{static_cast<Position>(p), 0, 0};
      bool revised = false;
      for (std::size_t q = p + 1; q < end; ++q) {
        Position legRow = legs.row(citedIndex[q], citedIndex[p]);
        const NumValue& second = legRow == kNoRow ? missingLeg : rows[legRow].value;
        if (compareNumbers(addNumbers(rows[q].value, second), rows[p].value, CompareOp::Less) &&
            compareNumbers(second, missingLeg, CompareOp::Greater)) {
          revised = true;
          revision.firstLeg = q;
          revision.secondLeg = legRow;
        }
      }
      if (revised) revisions.push_back(revision);
    }
  }
  return revisions;
}

std::vector<Revision> revisionsOf(const std::vector<TransitionRow>& rows,
                                  const KeepGoing& keepGoing, WorkerPool* pool) {
  NodeIndex nodes(rows);
  std::vector<Position> citedIndex;
  SecondLegs legs(rows, nodes, citedIndex);
  if (legs.dense() && allDoubles(rows)) return reviseByDoubles(rows, citedIndex, legs, keepGoing, pool);
  return reviseByNumValues(rows, citedIndex, legs, keepGoing);
}

}  // namespace

std::vector<Revision> findRevisions(const std::vector<TransitionRow>& rows,
                                    const KeepGoing& keepGoing) {
  return revisionsOf(rows, keepGoing, nullptr);
}

std::vector<Revision> findRevisions(const std::vector<TransitionRow>& rows,
                                    const KeepGoing& keepGoing, WorkerPool& pool) {
  return revisionsOf(rows, keepGoing, &pool);
}

}  // namespace zephranol
