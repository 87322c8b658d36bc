// The path revision rule with direct lookups of the second legs.
#include "network/path_revision.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <utility>

#include "values/num_arith.h"

namespace zephranol {

namespace {

using Position = std::uint32_t;
constexpr Position kNoRow = std::numeric_limits<Position>::max();
// A node-by-node matrix is used while it stays within this many cells per
// transition; a table with scattered node numbers looks its legs up by key.
constexpr std::size_t kDenseCellsPerRow = 4;
constexpr std::size_t kDenseCellsMinimum = 1024;

// Dense indices for the node numbers of the table, in ascending order.
class NodeIndex {
 public:
  explicit NodeIndex(const std::vector<TransitionRow>& rows) {
    nodes_.reserve(rows.size());
    for (const TransitionRow& r : rows) {
      // The cited nodes of a group are all nodes in turn; the citing node of
      // a row is the cited node of some other row in any complete table, but
      // both are taken so that no table can miss one.
      if (nodes_.empty() || nodes_.back() != r.cited.integer) nodes_.push_back(r.cited.integer);
      if (nodes_.back() != r.citing.integer) nodes_.push_back(r.citing.integer);
    }
    std::sort(nodes_.begin(), nodes_.end());
    nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
  }
  std::size_t size() const { return nodes_.size(); }
  Position of(std::int64_t node) const {
    return static_cast<Position>(std::lower_bound(nodes_.begin(), nodes_.end(), node) -
                                 nodes_.begin());
  }

 private:
  std::vector<std::int64_t> nodes_;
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
      citingIndex[r] = nodes.of(rows[r].citing.integer);
      citedIndex[r] = nodes.of(rows[r].cited.integer);
    }
    std::size_t cells = width_ * width_;
    dense_ = width_ == 0 || cells / width_ == width_;  // no overflow
    dense_ = dense_ && cells <= std::max(kDenseCellsMinimum, rows.size() * kDenseCellsPerRow);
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
  while (end < rows.size() &&
         compareNumbers(rows[end].citing, rows[begin].citing, CompareOp::Equal)) {
    ++end;
  }
  return end;
}

// The last position q below `count` at which firstLegs[q] + secondLegs[q] <
// direct and secondLegs[q] > -1, or kNoRow. Every value is a Double, so
// NumValue addition and comparison are the plain double operations; a
// missing second leg is a not-a-number, which fails the comparisons exactly
// as the -1 that stands for it does.
//
// Whether a candidate qualifies is as good as random, so the comparisons of
// a block are gathered into a bit mask without branches and without a
// dependency from one candidate to the next; only the last block with a bit
// set matters, and within it the highest bit.
Position lastQualifying(const double* firstLegs, const double* secondLegs, std::size_t count,
                        double direct) {
  constexpr double kMissingLeg = -1.0;
  constexpr std::size_t kBlock = 32;
  constexpr int kMaskBits = 64;
  Position best = kNoRow;
  std::size_t q = 0;
  for (; q + kBlock <= count; q += kBlock) {
    std::uint64_t qualifying = 0;
    for (std::size_t t = 0; t < kBlock; ++t) {
      double second = secondLegs[q + t];
      std::uint64_t bit = (firstLegs[q + t] + second < direct) & (second > kMissingLeg);
      qualifying |= bit << t;
    }
    if (qualifying != 0) {
      best = static_cast<Position>(q + (kMaskBits - 1 - std::countl_zero(qualifying)));
    }
  }
  for (; q < count; ++q) {
    double second = secondLegs[q];
    bool qualifies = (firstLegs[q] + second < direct) & (second > kMissingLeg);
    best = qualifies ? static_cast<Position>(q) : best;
  }
  return best;
}

std::vector<Revision> reviseByDoubles(const std::vector<TransitionRow>& rows,
                                      const std::vector<Position>& citedIndex,
                                      const SecondLegs& legs, const KeepGoing& keepGoing) {
  std::vector<Revision> revisions;
  const std::size_t width = legs.width();
  std::vector<double> values(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) values[r] = rows[r].value.real;
  // legValues[j][k]: v(k, j), or not-a-number when there is no such row.
  std::vector<double> legValues(width * width, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t j = 0; j < width; ++j) {
    const Position* column = legs.column(j);
    for (std::size_t k = 0; k < width; ++k) {
      if (column[k] != kNoRow) legValues[j * width + k] = values[column[k]];
    }
  }
  // The second legs of one transition's candidates, when the cited nodes of
  // its group do not simply count up.
  std::vector<double> gathered;
  for (std::size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
    end = groupEnd(rows, begin);
    bool consecutive = true;  // cited nodes k, k + 1, ... as a built table lists them
    for (std::size_t q = begin + 1; q < end; ++q) {
      consecutive = consecutive && citedIndex[q] == citedIndex[q - 1] + 1;
    }
    for (std::size_t p = begin; p + 1 < end; ++p) {
      if (keepGoing && !keepGoing()) return {};
      const std::size_t first = p + 1;
      const std::size_t count = end - first;
      const double* intoJ = &legValues[citedIndex[p] * width];
      const double* secondLegs = intoJ + citedIndex[first];
      if (!consecutive) {
        gathered.resize(count);
        for (std::size_t q = 0; q < count; ++q) gathered[q] = intoJ[citedIndex[first + q]];
        secondLegs = gathered.data();
      }
      Position found = lastQualifying(&values[first], secondLegs, count, values[p]);
      if (found == kNoRow) continue;
      const std::size_t firstLeg = first + found;
      revisions.push_back({p, firstLeg, legs.column(citedIndex[p])[citedIndex[firstLeg]]});
    }
  }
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
      if (keepGoing && !keepGoing()) return {};
      Revision revision{p, 0, 0};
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

}  // namespace

std::vector<Revision> findRevisions(const std::vector<TransitionRow>& rows,
                                    const KeepGoing& keepGoing) {
  NodeIndex nodes(rows);
  std::vector<Position> citedIndex;
  SecondLegs legs(rows, nodes, citedIndex);
  if (legs.dense() && allDoubles(rows)) return reviseByDoubles(rows, citedIndex, legs, keepGoing);
  return reviseByNumValues(rows, citedIndex, legs, keepGoing);
}

}  // namespace zephranol
