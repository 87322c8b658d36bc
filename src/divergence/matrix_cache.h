// The matrices of a divergence run held in memory: each matrix file is read
// once, its used cells kept as the doubles the divisions work on, with the
// totals the pair loop adds up for it. A pair of cached matrices is then
// computed without touching the files again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"

namespace zephranol {

struct DecodedMatrix {
  std::uint32_t recordCount = 0;  // records in the file
  std::uint32_t rows = 0;  // rows kept: the used rows the file has
  std::uint32_t cols = 0;  // columns kept: the used columns
  // rows x cols, row by row: each cell as a double, the form every division
  // by a total turns it into.
  std::vector<double> cells;
  // What each used field reads as past the last record (a zero of the
  // field's own kind, which decides whether a total stays an integer), as
  // runs of equal values: fields of one type and size follow each other.
  struct BlankRun {
    std::uint32_t count = 0;
    NumValue value;
  };
  std::vector<BlankRun> blankRow;
  // The name of the last used field.
  std::string lastFieldName;

  // What field `col` (0-based) reads as past the last record.
  const NumValue& blankValue(std::uint32_t col) const;
  void addBlank(const NumValue& value);
  // rowTotals[k]: the cells of the first k rows added one by one in reading
  // order, starting from the integer 0. rows + 1 entries.
  std::vector<NumValue> rowTotals;

  const double* row(std::uint32_t index) const { return cells.data() + std::size_t{index} * cols; }

  // The total over the first `rowCount` rows as the totals pass forms it,
  // rows past the last one counting as blank records.
  const NumValue& totalOverRows(std::uint32_t rowCount) const;

  // The cells of the first rowCount rows, each divided by totalOverRows
  // (rowCount) as a term's division does it: the relative frequencies of
  // the pair's rows. Computed once per row count, which is the same for
  // every pair when the matrices are equally long; besides the set for all
  // its rows a matrix keeps only the last other one, so that matrices of
  // many lengths stay within their share of memory. Empty when that total is
  // zero (a division the caller must leave to the value operators).
  // REQUIRES: rowCount <= rows.
  const std::vector<double>& frequencies(std::uint32_t rowCount) const;

 private:
  mutable std::map<std::uint32_t, NumValue> pastEndTotals_;
  mutable std::map<std::uint32_t, std::vector<double>> frequencies_;
};

// Matrices by number (from 1), within a memory budget. Only matrices that
// read completely are kept; one that failed is read again the next time it
// is needed.
class MatrixCache {
 public:
  explicit MatrixCache(std::uint64_t budget) : left_(budget) {}

  const DecodedMatrix* find(long long number) const;
  // Whether a matrix of this many bytes (decodedMatrixBytes) still fits.
  bool fits(std::uint64_t bytes) const { return bytes <= left_; }
  // REQUIRES: fits(bytes).
  void keep(long long number, DecodedMatrix matrix, std::uint64_t bytes);

 private:
  std::map<long long, std::unique_ptr<DecodedMatrix>> matrices_;
  std::uint64_t left_;
};

}  // namespace zephranol
