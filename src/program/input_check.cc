// The input check: the matrices one by one and against each other, the
// answers given, the network against the matrices, and the answers that fit.
#include "program/input_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "program/check_report.h"
#include "program/input_names.h"
#include "program/matrix_check.h"
#include "program/matrix_findings.h"
#include "program/network_check.h"
#include "tables/table_format.h"

namespace zephranol {

namespace {

// The table format's limit on fields, which iij.dbf has one of per matrix
// and a matrix one of per column: the most the options take, too.
constexpr long kMostMatrices = static_cast<long>(kMaxFieldCount);
constexpr std::uint32_t kMostColumns = static_cast<std::uint32_t>(kMaxFieldCount);

std::uint32_t limitOf(const std::optional<long>& answer) {
  if (!answer) return UINT32_MAX;
  return static_cast<std::uint32_t>(std::clamp<long>(*answer, 0, UINT32_MAX));
}

void checkInputName(const InputName& input, CheckReport& report) {
  if (input.ambiguous()) {
    std::string names;
    for (const std::string& n : input.variants) names += (names.empty() ? "" : ", ") + n;
    report.finding("ambiguous names", input.exact,
                   "not found under this name, and the folder holds several names that differ "
                   "from it only in capitals (" + names +
                       "): a run cannot tell which to use and stops with \"Open error: " +
                       input.exact + "\"; keep one of them and name it " + input.exact);
  } else if (!input.exactFound && input.used() != nullptr) {
    report.note(input.exact, "found as " + *input.used() + ", which a run uses");
  }
}

void checkAnswers(const CheckedAnswers& answers, CheckReport& report) {
  if (answers.matrices && *answers.matrices < 2) {
    report.finding("answers", "answers", "--matrices " + std::to_string(*answers.matrices) +
                                             ": a divergence needs two matrices or more; "
                                             "answer the number of matrices (network nodes)");
  }
  if (answers.matrices && *answers.matrices > kMostMatrices) {
    report.finding("answers", "answers",
                   "--matrices " + std::to_string(*answers.matrices) +
                       ": a run stops with \"Create error: iij.dbf\", which holds at most " +
                       std::to_string(kMostMatrices) + " matrices; use at most " +
                       std::to_string(kMostMatrices));
  }
  if (answers.rows && *answers.rows < 1) {
    report.finding("answers", "answers", "--rows " + std::to_string(*answers.rows) +
                                             ": a run reads no cell and every value is 0; "
                                             "answer the number of rows to use");
  }
  if (answers.columns && *answers.columns < 1) {
    report.finding("answers", "answers", "--columns " + std::to_string(*answers.columns) +
                                             ": a run reads no cell and every value is 0; "
                                             "answer the number of columns to use");
  }
  if (answers.direction && *answers.direction != "C" && *answers.direction != "D" &&
      *answers.direction != "CD") {
    report.finding("answers", "answers", "--direction " + *answers.direction +
                                             ": a run takes only C, D or CD; answer one of them");
  }
}

// Matrices 1 ... looked, each read in one streaming pass and reported in the
// order of their numbers. The reading is bound by the disk and the cells'
// bytes (a few nanoseconds a cell), so it stays on this one thread. The walk
// goes from one name present to the next: a gap of missing numbers (up to
// Matr99999999.dbf, say) is listed as far as the report lists and counted
// at once, and stands in the summaries by its first and last numbers, so
// that the cost follows the files present, not the highest number.
std::vector<MatrixSummary> checkMatrices(FileSystem& files, const FolderInputs& inputs,
                                         long looked, bool asked, const ScanLimits& limits,
                                         CheckReport& report) {
  const long highest = inputs.matrices.empty() ? 0 : inputs.matrices.rbegin()->first;
  std::vector<MatrixSummary> summaries;
  // The first matrix read: the others' field names are held against its.
  std::string firstName;
  std::vector<std::string> firstNames;
  long number = 1;
  while (number <= looked) {
    const auto it = inputs.matrices.lower_bound(number);
    if (it == inputs.matrices.end() || it->first != number) {
      const long gapEnd =
          std::min(looked, it == inputs.matrices.end() ? looked : it->first - 1);
      long n = number;
      for (; n <= gapEnd && report.listsMore(kMissingMatrices); ++n) {
        reportMissingMatrix(n, highest, asked, report);
      }
      report.countFindings(kMissingMatrices, static_cast<std::uint64_t>(gapEnd - n + 1));
      summaries.push_back(MatrixSummary{number, false, 0, 0, 0, 0});
      if (gapEnd > number) summaries.push_back(MatrixSummary{gapEnd, false, 0, 0, 0, 0});
      number = gapEnd + 1;
      continue;
    }
    const InputName& input = it->second;
    checkInputName(input, report);
    if (!input.found()) {
      reportMissingMatrix(number, highest, asked, report);
      summaries.push_back(MatrixSummary{number, false, 0, 0, 0, 0});
      ++number;
      continue;
    }
    const MatrixScan scan = scanMatrix(files, *input.used(), limits);
    summaries.push_back(reportMatrix(number, *input.used(), scan, report));
    ++number;
    if (scan.state != MatrixScan::State::Read) continue;
    if (firstName.empty()) {
      firstName = *input.used();
      firstNames = scan.fieldNames;
    } else {
      reportFieldNames(*input.used(), scan.fieldNames, firstName, firstNames, report);
    }
  }
  return summaries;
}

}  // namespace

int checkInputs(const CheckedAnswers& answers, std::ostream& out) {
  return checkInputs(posixFileSystem(), answers, out);
}

int checkInputs(FileSystem& files, const CheckedAnswers& answers, std::ostream& out) {
  CheckReport report(out);
  const FolderInputs inputs = findInputs(files);
  checkAnswers(answers, report);

  ScanLimits limits;
  limits.rows = limitOf(answers.rows);
  limits.columns = limitOf(answers.columns);
  const long highest = inputs.matrices.empty() ? 0 : inputs.matrices.rbegin()->first;
  const long asked = answers.matrices ? std::clamp<long>(*answers.matrices, 0, kMostMatrices + 1)
                                      : highest;
  const long looked = std::min(asked, highest);

  const std::vector<MatrixSummary> summaries =
      checkMatrices(files, inputs, looked, answers.matrices.has_value(), limits, report);
  if (asked > highest || highest == 0) reportMatricesBeyond(highest, asked, report);
  for (const std::string& stray : inputs.strayMatrices) {
    report.finding("stray matrix names", stray,
                   "a run never opens this name (matrix numbers have no leading zeros); "
                   "rename it, for example Matr1.dbf for Matr01.dbf");
  }
  MatrixFit fit = reportMatricesTogether(summaries, answers, report);

  // The closing line proposes only answers the options take.
  if (fit.matrices > kMostMatrices) {
    report.note("Matrices", std::to_string(fit.matrices) + " in a row, more than the " +
                                std::to_string(kMostMatrices) + " a run can take (iij.dbf has "
                                "one field per matrix): the answers below take the first " +
                                std::to_string(kMostMatrices));
    fit.matrices = kMostMatrices;
  }
  fit.columns = std::min(fit.columns, kMostColumns);
  checkInputName(inputs.network, report);
  if (inputs.network.used() == nullptr) {
    if (!inputs.network.ambiguous()) {
      report.finding(kNetworkFileName, kNetworkFileName,
                     "missing: a run stops with \"Open error: histcite.net\"; put the network "
                     "that HistCite exported here under this name");
    }
  } else {
    checkNetwork(files, *inputs.network.used(), answers.matrices.value_or(fit.matrices), report);
  }

  report.countUnlisted();
  if (fit.matrices == 0) {
    report.closingLine("Answers that fit: none, for want of a readable Matr1.dbf");
  } else if (fit.columns == 0) {
    report.closingLine("Answers that fit: none, as a run cannot add up the first field of " +
                       matrixFileName(fit.firstWithoutColumns) + " (see above)");
  } else if (fit.rows == 0) {
    // --rows takes 1 and more.
    report.closingLine("Answers that fit: none, as a matrix has no records (see above)");
  } else {
    report.closingLine("Answers that fit: --matrices " + std::to_string(fit.matrices) +
                       " --rows " + std::to_string(fit.rows) + " --columns " +
                       std::to_string(fit.columns));
  }
  return report.findings() == 0 ? 0 : 1;
}

}  // namespace zephranol
