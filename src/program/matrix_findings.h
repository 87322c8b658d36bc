// The check's lines about the matrices: each file on its own, the numbers
// missing among them, and the matrices against each other and the answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/check_report.h"
#include "program/input_check.h"
#include "program/matrix_check.h"

namespace zephranol {

// The kind of the findings of matrices missing from the numbers a run reads.
inline constexpr char kMissingMatrices[] = "missing matrices";

// What is kept of each matrix once its file has been read; a gap of
// missing numbers stands by its first and last number only.
struct MatrixSummary {
  long number = 0;
  bool readable = false;
  std::uint32_t records = 0;
  std::uint32_t fields = 0;
  std::uint32_t usableFields = 0;
  std::uint64_t zeroCells = 0;  // zero or empty
};

// The answers under which every matrix can be read.
struct MatrixFit {
  long matrices = 0;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  long firstWithoutColumns = 0;  // a matrix whose first field a run cannot add up
};

void reportMissingMatrix(long number, long highest, bool asked, CheckReport& report);
// The numbers above the highest matrix of the folder up to the one asked
// for (or the want of any matrix).
void reportMatricesBeyond(long highest, long asked, CheckReport& report);
MatrixSummary reportMatrix(long number, const std::string& name, const MatrixScan& scan,
                           CheckReport& report);
// The fields of a matrix whose names differ from the first matrix's at the
// same positions: a run takes the columns by position, so the same names in
// another order pair unlike columns.
void reportFieldNames(const std::string& name, const std::vector<std::string>& names,
                      const std::string& firstName, const std::vector<std::string>& firstNames,
                      CheckReport& report);
MatrixFit reportMatricesTogether(const std::vector<MatrixSummary>& matrices,
                                 const CheckedAnswers& answers, CheckReport& report);

}  // namespace zephranol
