// Totals of decoded matrices and the cache that holds them.
#include "divergence/matrix_cache.h"

#include "values/num_arith.h"

namespace zephranol {

const NumValue& DecodedMatrix::totalOverRows(std::uint32_t rowCount) const {
  if (rowCount <= rows) return rowTotals[rowCount];
  auto it = pastEndTotals_.find(rowCount);
  if (it != pastEndTotals_.end()) return it->second;
  NumValue total = rowTotals[rows];
  for (std::uint32_t r = rows; r < rowCount; ++r) {
    for (const NumValue& blank : blankRow) total = addNumbers(total, blank);
  }
  return pastEndTotals_.emplace(rowCount, total).first->second;
}

const DecodedMatrix* MatrixCache::find(long long number) const {
  auto it = matrices_.find(number);
  return it == matrices_.end() ? nullptr : it->second.get();
}

void MatrixCache::keep(long long number, DecodedMatrix matrix) {
  matrices_[number] = std::make_unique<DecodedMatrix>(std::move(matrix));
}

}  // namespace zephranol
