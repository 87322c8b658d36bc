// The path revision rule with direct lookups of the second legs.
#include "network/path_revision.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "values/num_arith.h"

namespace zephranol {

namespace {

constexpr std::int32_t kNoRow = -1;
// A node-by-node matrix is used while it stays within this many cells per
// transition; a table with scattered node numbers looks its legs up by key.
constexpr std::size_t kDenseCellsPerRow = 4;
constexpr std::size_t kDenseCellsMinimum = 1024;

// Dense indices for the node numbers of the table, in ascending order.
class NodeIndex {
 public:
  explicit NodeIndex(const std::vector<TransitionRow>& rows) {
    for (const TransitionRow& r : rows) {
      nodes_.push_back(r.citing.integer);
      nodes_.push_back(r.cited.integer);
    }
    std::sort(nodes_.begin(), nodes_.end());
    nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
  }
  std::size_t size() const { return nodes_.size(); }
  std::size_t of(std::int64_t node) const {
    return static_cast<std::size_t>(
        std::lower_bound(nodes_.begin(), nodes_.end(), node) - nodes_.begin());
  }

 private:
  std::vector<std::int64_t> nodes_;
};

// Where the second leg of (k, j) is found: the first row in index order whose
// citing node is k and cited node is j.
class SecondLegs {
 public:
  SecondLegs(const std::vector<TransitionRow>& rows, const NodeIndex& nodes,
             std::vector<std::size_t>& citingIndex, std::vector<std::size_t>& citedIndex)
      : width_(nodes.size()) {
    citingIndex.resize(rows.size());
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
        denseRows_[j * width_ + k] = static_cast<std::int32_t>(r);
      } else {
        sparseRows_[{j, k}] = static_cast<std::int32_t>(r);
      }
    }
  }

  bool dense() const { return dense_; }
  std::size_t width() const { return width_; }
  // The row of the second leg from node index k to node index j, or kNoRow.
  std::int32_t row(std::size_t k, std::size_t j) const {
    if (dense_) return denseRows_[j * width_ + k];
    auto it = sparseRows_.find({j, k});
    return it == sparseRows_.end() ? kNoRow : it->second;
  }
  // The rows of the legs into node index j, by intermediate node index.
  const std::int32_t* column(std::size_t j) const { return &denseRows_[j * width_]; }

 private:
  std::size_t width_;
  bool dense_ = false;
  std::vector<std::int32_t> denseRows_;              // [j][k]
  std::map<std::pair<std::size_t, std::size_t>, std::int32_t> sparseRows_;
};

bool allDoubles(const std::vector<TransitionRow>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](const TransitionRow& r) {
    return r.value.kind == NumKind::Double;
  });
}

// The last candidate position of the group [p + 1, end) that beats row p, or
// kNoRow. Every value is a Double, so NumValue addition and comparison are
// the plain double operations; a missing second leg is a not-a-number, which
// fails the comparisons exactly as the -1 that stands for it does.
std::int32_t lastQualifyingDouble(const double* firstLegs, const std::size_t* candidates,
                                  const double* secondLegs, std::size_t p, std::size_t end,
                                  double direct) {
  constexpr double kMissingLeg = -1.0;
  std::int32_t best = kNoRow;
  for (std::size_t q = p + 1; q < end; ++q) {
    double second = secondLegs[candidates[q]];
    bool qualifies = firstLegs[q] + second < direct && second > kMissingLeg;
    best = qualifies ? static_cast<std::int32_t>(q) : best;
  }
  return best;
}

std::vector<Revision> reviseByDoubles(const std::vector<TransitionRow>& rows,
                                      const std::vector<std::size_t>& citedIndex,
                                      const SecondLegs& legs) {
  std::vector<Revision> revisions;
  const std::size_t width = legs.width();
  std::vector<double> values(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) values[r] = rows[r].value.real;
  // legValues[j][k]: v(k, j), or not-a-number when there is no such row.
  std::vector<double> legValues(width * width, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t j = 0; j < width; ++j) {
    const std::int32_t* column = legs.column(j);
    for (std::size_t k = 0; k < width; ++k) {
      if (column[k] != kNoRow) legValues[j * width + k] = values[column[k]];
    }
  }
  std::size_t begin = 0;
  while (begin < rows.size()) {
    std::size_t end = begin + 1;
    while (end < rows.size() &&
           compareNumbers(rows[end].citing, rows[begin].citing, CompareOp::Equal)) {
      ++end;
    }
    for (std::size_t p = begin; p < end; ++p) {
      std::size_t j = citedIndex[p];
      std::int32_t best = lastQualifyingDouble(values.data(), citedIndex.data(),
                                               &legValues[j * width], p, end, values[p]);
      if (best == kNoRow) continue;
      const TransitionRow& firstLeg = rows[best];
      const TransitionRow& secondLeg = rows[legs.column(j)[citedIndex[best]]];
      revisions.push_back({rows[p].record, firstLeg.value, secondLeg.value, firstLeg.cited});
    }
    begin = end;
  }
  return revisions;
}

// The same rule with NumValue arithmetic, for values of any numeric kind.
std::vector<Revision> reviseByNumValues(const std::vector<TransitionRow>& rows,
                                        const std::vector<std::size_t>& citedIndex,
                                        const SecondLegs& legs) {
  std::vector<Revision> revisions;
  const NumValue missingLeg = negateNumber(NumValue::int32(1));
  std::size_t begin = 0;
  while (begin < rows.size()) {
    std::size_t end = begin + 1;
    while (end < rows.size() &&
           compareNumbers(rows[end].citing, rows[begin].citing, CompareOp::Equal)) {
      ++end;
    }
    for (std::size_t p = begin; p < end; ++p) {
      std::size_t j = citedIndex[p];
      bool revised = false;
      Revision revision{rows[p].record, {}, {}, {}};
      for (std::size_t q = p + 1; q < end; ++q) {
        std::int32_t legRow = legs.row(citedIndex[q], j);
        NumValue second = legRow == kNoRow ? missingLeg : rows[legRow].value;
        if (compareNumbers(addNumbers(rows[q].value, second), rows[p].value, CompareOp::Less) &&
            compareNumbers(second, missingLeg, CompareOp::Greater)) {
          revised = true;
          revision.firstLeg = rows[q].value;
          revision.secondLeg = second;
          revision.via = rows[q].cited;
        }
      }
      if (revised) revisions.push_back(revision);
    }
    begin = end;
  }
  return revisions;
}

}  // namespace

std::vector<Revision> findRevisions(const std::vector<TransitionRow>& rows) {
  NodeIndex nodes(rows);
  std::vector<std::size_t> citingIndex;
  std::vector<std::size_t> citedIndex;
  SecondLegs legs(rows, nodes, citingIndex, citedIndex);
  if (legs.dense() && allDoubles(rows)) return reviseByDoubles(rows, citedIndex, legs);
  return reviseByNumValues(rows, citedIndex, legs);
}

}  // namespace zephranol
