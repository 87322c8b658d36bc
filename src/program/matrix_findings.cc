// Putting what was read of the matrices into plain words.
#include "program/matrix_findings.h"

#include <algorithm>

#include "core/shown_input.h"
#include "program/input_names.h"

namespace zephranol {

namespace {

// Turns the scan of each matrix file into findings that say where a problem lies, what a run does
// with it and how to mend it. reportMatrix handles one file: it calls reportFields and reportCells
// and boils the scan down to a MatrixSummary. Once the summaries are gathered in ascending order
// of number, reportMatricesTogether holds them against each other and the given answers, and
// returns the limits that suit the leading matrices. The functions read no files themselves and
// share only the CheckReport handed through them.
const char kDataWidth[] = "\"Data width error\"";

// A field of 0 stands for the record as a whole, as in the tally of deleted records: {12, 0} gives
// "record 12", {3, 5} gives "record 3 field 5".
std::string cellPlace(const CellPlace& p) {
  std::string s = "record " + std::to_string(p.record);
  if (p.field > 0) s += " field " + std::to_string(p.field);
  return s;
}

// "record 3 field 1, record 3 field 5": the places after the first.
std::string otherPlaces(const std::vector<CellPlace>& places) {
  std::string s;
  // Index 0 is skipped because the finding already carries that place as its own. With no place or
  // a single one the loop does not run, and the empty result tells countAndOthers to leave out its
  // "(also ...)" part.
  for (std::size_t i = 1; i < places.size(); ++i) s += (i > 1 ? ", " : "") + cellPlace(places[i]);
  return s;
}

// The text comes out of the matrix file, so it goes through shownInput before it becomes part of a
// message.
std::string quoted(const std::string& text) { return "\"" + shownInput(text) + "\""; }

// "one of 6 zero or empty cells in Matr3.dbf (also record 3 field 1)"
std::string countAndOthers(std::uint64_t count, const std::string& what, const std::string& name,
                           const std::vector<CellPlace>& places) {
  // The count is the full number found, while places holds only the few kept, so the two can
  // differ: a count of 6 with 3 places reads "one of 6 ..." and names two others. Callers make
  // sure the count is above 0.
  if (count == 1) return "the only " + what + " in " + name;
  // The plural is made by adding an s, so what must be passed in the singular and end in a word
  // that allows it, such as "cell" or "record".
  std::string s = "one of " + std::to_string(count) + " " + what + "s in " + name;
  const std::string others = otherPlaces(places);
  if (!others.empty()) s += " (also " + others + ")";
  return s;
}

// Reports the field issues kept by the scan, one finding for each, and then a single one for those
// that were only counted.
void reportFields(const std::string& name, const MatrixScan& scan, CheckReport& report) {
  for (const FieldIssue& issue : scan.fieldIssues) {
    const std::string place = placeIn(name, "field " + std::to_string(issue.field));
    // Fields count from 1, so the fields before number 3 are had with --columns 2. For field 1
    // there is nothing before it to fall back on, and the advice is left out. Only the NotNumeric
    // case uses this text.
    const std::string fewer =
        issue.field > 1 ? ", or use only the fields before it (--columns " +
                              std::to_string(issue.field - 1) + ")"
                        : "";
    switch (issue.kind) {
      case FieldIssue::Kind::NotNumeric:
        report.finding("fields that are not numbers", place,
                       "the field " + shownInput(issue.name) + " holds " +
                           (issue.type == 'C' ? std::string("text (a label column?)")
                            : issue.type == 'L' ? std::string("true/false values")
                            : issue.type == 'D' ? std::string("dates")
                                                : std::string("values that are not numbers")) +
                           ", not numbers: a run stops at it with \"Argument error\"; take the "
                           "column out of the table (zephranol --csv leaves a first column of "
                           "labels out)" + fewer);
        break;
      case FieldIssue::Kind::NameNotPlain:
        report.finding("field names", place,
                       "the field is named " + quoted(issue.name) +
                           ", which a run does not read as a field name (1990 reads as the "
                           "number 1990, a name with a space or a sign stops the run); rename it "
                           "to begin with a letter followed by letters, digits or _");
        break;
      case FieldIssue::Kind::NameRepeated:
        report.finding("field names", place,
                       "the field has the name " + issue.name +
                           " of an earlier field: a run reads the earlier field in its place; "
                           "give every field a name of its own");
        break;
    }
  }
  // The scan keeps at most kFieldIssuesKept issues in detail; a table with 20 bad fields gives 8
  // findings above and this one for the other 12.
  if (scan.moreFieldIssues > 0) {
    report.finding("more fields", name,
                   std::to_string(scan.moreFieldIssues) +
                       " more fields that a run cannot add up or find by their names, like the "
                       "ones above; mend them in the same way");
  }
}

// Reports up to three findings: zero and empty cells together, negative cells, and cells read only
// in part. Each relies on a tally with a count above 0 having at least one place in first, since
// front() is taken without a further test.
void reportCells(const std::string& name, const MatrixScan& scan, CheckReport& report) {
  // Empty cells are read as 0, so they do the same harm as written zeros and are counted and
  // reported with them.
  const std::uint64_t zeros = scan.zero.count + scan.empty.count;
  if (zeros > 0) {
    std::vector<CellPlace> places = scan.zero.first;
    // Each tally keeps the first places of its own kind. A cell among the first three of both
    // kinds together is also among the first three of its own, so merging the two short lists,
    // sorting and cutting loses none of the places wanted.
    places.insert(places.end(), scan.empty.first.begin(), scan.empty.first.end());
    // Orders by record, then by field, the order in which the cells stand in the table. Zeros at
    // (3,1) and (5,2) with an empty cell at (2,5) sort to (2,5), (3,1), (5,2).
    std::sort(places.begin(), places.end(), [](const CellPlace& a, const CellPlace& b) {
      return a.record != b.record ? a.record < b.record : a.field < b.field;
    });
    // Must follow the sort: cutting the merged list earlier could drop an empty cell that stands
    // before the zeros.
    places.resize(std::min(places.size(), CellTally::kPlacesKept));
    // After the sort the front place no longer tells which tally it came from, so it is compared
    // with the first empty cell. In the example of (2,5) before (3,1) they match, and the finding
    // speaks of an empty cell.
    const bool firstEmpty = scan.empty.count > 0 && !scan.empty.first.empty() &&
                            scan.empty.first.front().record == places.front().record &&
                            scan.empty.first.front().field == places.front().field;
    report.finding("zero cells", placeIn(name, cellPlace(places.front())),
                   std::string(firstEmpty ? "an empty cell (read as 0), " : "a zero cell, ") +
                       countAndOthers(zeros, "zero or empty cell", name, places) +
                       ": each pair with " + name + " stops with a " + kDataWidth +
                       " (a divergence cannot take a zero); add one to every value of every "
                       "matrix");
  }
  // firstText belongs to the first place of the tally, so the text quoted and the place named are
  // of the same cell.
  if (scan.negative.count > 0) {
    report.finding("negative cells", placeIn(name, cellPlace(scan.negative.first.front())),
                   "the negative value " + quoted(scan.negative.firstText) + ", " +
                       countAndOthers(scan.negative.count, "negative cell", name,
                                      scan.negative.first) +
                       ": a pair where the other matrix is positive there stops with a " +
                       kDataWidth + "; the matrices must hold counts, zero or more");
  }
  if (scan.unreadable.count > 0) {
    report.finding("cells that are not plain numbers",
                   placeIn(name, cellPlace(scan.unreadable.first.front())),
                   "the text " + quoted(scan.unreadable.firstText) + " is not a plain number, " +
                       countAndOthers(scan.unreadable.count, "such cell", name,
                                      scan.unreadable.first) +
                       ": a run reads only the number at its start (0 when there is none, as "
                       "for asterisks); write digits with at most one point");
  }
}

// How many matrices have zeros, when more than one has: the scale of the
// remedy at a glance.
void reportZerosTogether(const std::vector<MatrixSummary>& matrices, CheckReport& report) {
  // Limits the names only; the cells and the number of matrices in the message still cover the
  // whole list.
  constexpr std::size_t kNamesShown = 10;
  std::uint64_t cells = 0;
  std::vector<long> withZeros;
  for (const MatrixSummary& m : matrices) {
    if (m.zeroCells == 0) continue;
    cells += m.zeroCells;
    withZeros.push_back(m.number);
  }
  // A single matrix with zeros has had its own finding from reportCells, so a total over the
  // folder would only say it again.
  if (withZeros.size() < 2) return;
  std::string names;
  for (std::size_t i = 0; i < withZeros.size() && i < kNamesShown; ++i) {
    names += (i > 0 ? ", " : "") + matrixFileName(withZeros[i]);
  }
  // Ten names are written out in full; the dots come from the eleventh matrix on.
  if (withZeros.size() > kNamesShown) names += ", ...";
  report.finding("zero cells in all", "Matrices",
                 std::to_string(cells) + " zero or empty cells in " +
                     std::to_string(withZeros.size()) + " of " +
                     std::to_string(matrices.back().number) + " matrices (" + names +
                     "): every pair with one of them stops with a " + kDataWidth +
                     "; add one to every value of every matrix");
}

// Equal ends collapse to one number: 71 and 71 give "71 records", 70 and 71 give "70 to 71
// records".
std::string range(std::uint32_t least, std::uint32_t most, const std::string& what) {
  return (least == most ? std::to_string(least) : std::to_string(least) + " to " +
                                                      std::to_string(most)) + " " + what;
}

// The matrices read, with their records and fields.
void reportSizes(const std::vector<MatrixSummary>& matrices, CheckReport& report) {
  std::uint32_t readable = 0;
  // The least values start at the largest number and the most values at 0, so the first readable
  // matrix replaces both.
  std::uint32_t leastRecords = UINT32_MAX, mostRecords = 0;
  std::uint32_t leastFields = UINT32_MAX, mostFields = 0;
  for (const MatrixSummary& m : matrices) {
    if (!m.readable) continue;
    ++readable;
    leastRecords = std::min(leastRecords, m.records);
    mostRecords = std::max(mostRecords, m.records);
    leastFields = std::min(leastFields, m.fields);
    mostFields = std::max(mostFields, m.fields);
  }
  // Without a readable matrix the starting values would be printed as sizes. It also covers an
  // empty list, for which front() and back() below would not be valid.
  if (readable == 0) return;
  const std::string first = matrixFileName(matrices.front().number);
  const std::string last = matrixFileName(matrices.back().number);
  report.note("Matrices", std::to_string(readable) + " read (" +
                              (first == last ? first : first + " ... " + last) + "), " +
                              range(leastRecords, mostRecords, "records") + " and " +
                              range(leastFields, mostFields, "fields") +
                              (readable > 1 ? " each" : ""));
}

}  // namespace

// For a gap below the highest matrix. Where the number of matrices was asked for, the run is sure
// to meet the gap; otherwise only a run with more matrices than lie before it does: for number 4
// the text says "with more than 3 matrices".
void reportMissingMatrix(long number, long highest, bool asked, CheckReport& report) {
  const std::string name = matrixFileName(number);
  report.finding(kMissingMatrices, name,
                 "missing, though the folder has matrices up to " + matrixFileName(highest) +
                     ": a run " +
                     (asked ? std::string("")
                            : "with more than " + std::to_string(number - 1) + " matrices ") +
                     "stops with \"Open error: " + name + "\"; add it, or number the matrices "
                     "1, 2, 3 ... without gaps");
}

void reportMatricesBeyond(long highest, long asked, CheckReport& report) {
  const std::string first = matrixFileName(highest + 1);
  // With no matrix in the folder and at most one asked for, there is no smaller number to advise
  // and no range to name, so the text tells how to name the files instead.
  if (highest == 0 && asked <= 1) {
    report.finding(kMissingMatrices, first,
                   "missing, and no other matrix either: a run stops with \"Open error: " +
                       first + "\"; put the matrices here as Matr1.dbf, Matr2.dbf, ...");
    return;
  }
  // Expects asked to be above highest. With highest 5 and asked 8 it names the sixth matrix, adds
  // that every one up to the eighth is missing, and offers --matrices 5. With highest 0 that offer
  // is dropped, since a run with 0 matrices is no answer.
  report.finding(kMissingMatrices, first,
                 "missing" +
                     (asked > highest + 1 ? ", and so is every matrix up to " + matrixFileName(asked)
                                          : std::string("")) +
                     ": a run with --matrices " + std::to_string(asked) +
                     " stops with \"Open error: " + first + "\"; " +
                     (highest > 0 ? "answer --matrices " + std::to_string(highest) + ", or "
                                  : std::string("")) +
                     "add the missing matrices");
}

// Returns a summary for any state of the scan. A file that could not be read as a table gets one
// finding and leaves early with readable still false, which keeps it out of the comparisons of
// sizes later on.
MatrixSummary reportMatrix(long number, const std::string& name, const MatrixScan& scan,
                           CheckReport& report) {
  // The values follow the order of the fields in MatrixSummary; a field added or moved there has
  // to be matched here, as several have the same type and would swap without an error.
  MatrixSummary summary{number, false, scan.records, scan.fieldCount, scan.usableFields,
                        scan.zero.count + scan.empty.count};
  switch (scan.state) {
    case MatrixScan::State::Read:
      break;
    case MatrixScan::State::Missing:
    case MatrixScan::State::NotAFile:
      report.finding("unreadable matrices", name,
                     "not a plain file: a run cannot read it; put the matrix table here");
      return summary;
    case MatrixScan::State::Unreadable:
      report.finding("unreadable matrices", name,
                     "cannot be read (" + scan.problem +
                         "): a run stops with an error when it opens it; make the file readable");
      return summary;
    case MatrixScan::State::NotATable:
      report.finding("unreadable matrices", name,
                     "not a dBASE table: " + scan.problem +
                         ", so a run stops with an error when it opens it; save the matrix again "
                         "as a dBASE III table (.dbf)");
      return summary;
  }
  // Set only now that the state is known to be Read. Findings further down do not take it back: a
  // matrix with odd cells or no records still counts as readable.
  summary.readable = true;
  // Only a header that claims more than the file holds is reported, as with 71 claimed and 60
  // present; the number really present is what the summary carries on.
  if (scan.storedRecords > scan.records) {
    report.finding("cut tables", name,
                   "its header counts " + std::to_string(scan.storedRecords) +
                       " records, the file holds only " + std::to_string(scan.records) +
                       ": the file seems cut short, and a run reads only what is there; copy or "
                       "export it again");
  }
  // No return here: the checks below simply find nothing in an empty table, and its summary goes
  // on with 0 records or fields, which brings the rows or columns of the fit down to 0.
  if (scan.fieldCount == 0 || scan.records == 0) {
    report.finding("empty matrices", name,
                   std::string(scan.fieldCount == 0 ? "no fields" : "no records") +
                       ": a run gets no value, or stops, with this matrix; put the matrix's "
                       "numbers in it");
  }
  reportFields(name, scan, report);
  // Places in this tally have field 0, so the finding names a record and no field.
  if (scan.deleted.count > 0) {
    report.finding("deleted records", placeIn(name, cellPlace(scan.deleted.first.front())),
                   "marked deleted, " +
                       countAndOthers(scan.deleted.count, "deleted record", name,
                                      scan.deleted.first) +
                       ": a run still reads it like any other record (other programs may hide "
                       "it); recall it, or remove it for good (pack the table)");
  }
  reportCells(name, scan, report);
  return summary;
}

// Compares the names of one matrix with those of the first, position by position and exactly as
// spelled, and gives at most one finding: the first difference, with a count of the rest.
void reportFieldNames(const std::string& name, const std::vector<std::string>& names,
                      const std::string& firstName, const std::vector<std::string>& firstNames,
                      CheckReport& report) {
  // Only positions that both lists have are compared. A difference in the number of fields is left
  // to reportMatricesTogether, which looks at the sizes.
  const std::size_t common = std::min(names.size(), firstNames.size());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < common; ++i) {
    if (names[i] == firstNames[i]) continue;
    // Keeps the index of the first difference while counting them all. A, B, C against A, C, B
    // gives first 1 and differing 2, so the finding names field 2 and "1 more field".
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return;
  report.finding("field names", placeIn(name, "field " + std::to_string(first + 1)),
                 "named " + shownInput(names[first]) + ", where " + firstName + " has " +
                     shownInput(firstNames[first]) +
                     (differing == 2 ? std::string(" (and 1 more field named otherwise)")
                      : differing > 2 ? " (and " + std::to_string(differing - 1) +
                                            " more fields named otherwise)"
                                      : std::string("")) +
                     ": a run takes the columns by position, not by name, so it compares "
                     "unlike columns if they stand in another order; put the columns in the "
                     "same order in every matrix (or give them the same names)");
}

// Takes the summaries in ascending order of number. It reports on the whole list, but builds the
// fit only from the unbroken row of readable matrices at its start.
MatrixFit reportMatricesTogether(const std::vector<MatrixSummary>& matrices,
                                 const CheckedAnswers& answers, CheckReport& report) {
  MatrixFit fit;
  // The largest sizes need a pass of their own, because a short matrix may stand in the list
  // before the longer ones it is compared with.
  std::uint32_t mostRecords = 0;
  std::uint32_t mostFields = 0;
  for (const MatrixSummary& m : matrices) {
    if (!m.readable) continue;
    mostRecords = std::max(mostRecords, m.records);
    mostFields = std::max(mostFields, m.fields);
  }
  reportZerosTogether(matrices, report);
  reportSizes(matrices, report);
  // Turns false at the first entry that is not readable and stays so, since a run takes the
  // matrices by number from the first on. Readable, readable, missing, readable gives a fit of 2
  // matrices.
  bool consecutive = true;
  for (const MatrixSummary& m : matrices) {
    consecutive = consecutive && m.readable;
    if (consecutive) {
      // The first matrix sets the limit and later ones only lower it; taking the minimum with the
      // starting 0 would leave it at 0. Records of 71, 70 and 75 give 70 rows.
      fit.rows = fit.matrices == 0 ? m.records : std::min(fit.rows, m.records);
      // Uses usableFields rather than fields: a label column in first place leaves 0 columns that
      // can be added up, however many follow it.
      fit.columns = fit.matrices == 0 ? m.usableFields : std::min(fit.columns, m.usableFields);
      // 0 means none found yet, so only the first such matrix is kept.
      if (m.usableFields == 0 && fit.firstWithoutColumns == 0) fit.firstWithoutColumns = m.number;
      ++fit.matrices;
    }
    if (!m.readable) continue;
    const std::string name = matrixFileName(m.number);
    const std::string records = std::to_string(m.records);
    // With an answer given, a matrix is measured against that answer alone: 70 rows asked of
    // matrices with 71 and 80 is no finding. Without one, the longest matrix is the measure.
    if (answers.rows) {
      if (*answers.rows > static_cast<long>(m.records)) {
        report.finding("rows", name,
                       records + " records, fewer than the " + std::to_string(*answers.rows) +
                           " rows asked: a run sums only its " + records + " rows" +
                           (mostRecords > m.records
                                ? std::string(", and each pair with a matrix that has more stops "
                                              "with a ") + kDataWidth + " (its missing rows count "
                                              "as zeros)"
                                : std::string("")) +
                           "; answer --rows " + records + ", or give it the rows it lacks");
      }
    } else if (m.records < mostRecords) {
      report.finding("rows", name,
                     records + " records, the others up to " + std::to_string(mostRecords) +
                         ": with more than " + records + " rows asked, each pair with a longer "
                         "matrix stops with a " + kDataWidth + " (its missing rows count as "
                         "zeros); give every matrix the same rows, or answer --rows " + records);
    }
    const std::string fields = std::to_string(m.fields);
    // The same choice as for the rows, but a missing field stops the run itself, whether or not
    // another matrix has more, so mostFields plays no part when an answer is given.
    if (answers.columns) {
      if (*answers.columns > static_cast<long>(m.fields)) {
        report.finding("columns", name,
                       fields + " fields, fewer than the " + std::to_string(*answers.columns) +
                           " columns asked: a run stops with \"Syntax error\" at the first "
                           "missing field; answer --columns " + fields);
      }
    } else if (m.fields < mostFields) {
      report.finding("columns", name,
                     fields + " fields, the others up to " + std::to_string(mostFields) +
                         ": with more than " + fields + " columns asked a run stops with "
                         "\"Syntax error\"; give every matrix the same columns, or answer "
                         "--columns " + fields);
    }
  }
  return fit;
}

}  // namespace zephranol
