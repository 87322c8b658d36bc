// Totals of decoded matrices and the cache that holds them.
#include "divergence/matrix_cache.h"

#include <cmath>

#include "values/num_arith.h"

namespace zephranol {

const NumValue& DecodedMatrix::totalOverRows(std::uint32_t rowCount) const {
  if (rowCount <= rows) return rowTotals[rowCount];
  auto it = pastEndTotals_.find(rowCount);
  if (it != pastEndTotals_.end()) return it->second;
  // Every blank row adds the same values in the same order, so once a row
  // leaves the total exactly as it found it, so do all the rows after it.
  NumValue total = rowTotals[rows];
  for (std::uint32_t r = rows; r < rowCount; ++r) {
    const NumValue before = total;
    for (const BlankRun& run : blankRow) {
      for (std::uint32_t k = 0; k < run.count; ++k) total = addNumbers(total, run.value);
    }
    if (total == before && std::signbit(total.real) == std::signbit(before.real)) break;
  }
  return pastEndTotals_.emplace(rowCount, total).first->second;
}

const NumValue& DecodedMatrix::blankValue(std::uint32_t col) const {
  for (const BlankRun& run : blankRow) {
    if (col < run.count) return run.value;
    col -= run.count;
  }
  return blankRow.back().value;  // not reached for a used column
}

void DecodedMatrix::addBlank(const NumValue& value) {
  if (!blankRow.empty() && blankRow.back().value == value) {
    ++blankRow.back().count;
  } else {
    blankRow.push_back(BlankRun{1, value});
  }
}

const std::vector<double>& DecodedMatrix::frequencies(std::uint32_t rowCount) const {
  auto it = frequencies_.find(rowCount);
  if (it != frequencies_.end()) return it->second;
  std::erase_if(frequencies_, [this](const auto& entry) { return entry.first != rows; });
  std::vector<double> result;
  const NumValue& total = totalOverRows(rowCount);
  if (!isZeroDivisor(total)) {
    const double divisor = total.asDouble();
    const std::size_t count = std::size_t{rowCount} * cols;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) result.push_back(cells[i] / divisor);
  }
  return frequencies_.emplace(rowCount, std::move(result)).first->second;
}

const DecodedMatrix* MatrixCache::find(long long number) const {
  auto it = matrices_.find(number);
  return it == matrices_.end() ? nullptr : it->second.get();
}

void MatrixCache::keep(long long number, DecodedMatrix matrix, std::uint64_t bytes) {
  left_ -= bytes;
  matrices_[number] = std::make_unique<DecodedMatrix>(std::move(matrix));
}

}  // namespace zephranol
