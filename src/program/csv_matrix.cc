// Laying out a matrix table from CSV records.
#include "program/csv_matrix.h"
#include "core/shown_input.h"
#include "values/char_classes.h"

#include <algorithm>
#include <set>

namespace zephranol {

namespace {


std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string cellPosition(const CsvRecord& record, std::size_t column) {
  return "line " + std::to_string(record.line) + ", column " + std::to_string(column + 1);
}

// The characters a number of this column takes, and its decimals.
struct ColumnWidth {
  std::uint32_t wholeWidth = 1;  // sign and whole digits
  std::uint32_t decimals = 0;
  bool exponent = false;  // a number of the column was in exponent form
};

std::uint32_t fieldWidth(const ColumnWidth& w) {
  return w.wholeWidth + (w.decimals > 0 ? 1 + w.decimals : 0);
}

}  // namespace

namespace {

// The exponent's digits, capped far beyond any that can be written out.
constexpr long long kExponentCap = 1000000;

// Places the decimal mark of the digits `digits` (leading and trailing
// zeros already gone), whose mark stands after `point` of them (negative:
// before them), into whole and fraction; or, for an exponent form, counts
// the digits when there are too many to write out (a number written out in
// the cell is as long as its text already).
void placeDecimalMark(const std::string& digits, long long point, CellNumber& n) {
  const long long size = static_cast<long long>(digits.size());
  const long long wholeDigits = std::max(0LL, point);
  const long long fractionDigits = std::max(0LL, size - point);
  n.wholeDigits = static_cast<std::size_t>(wholeDigits);
  n.fractionDigits = static_cast<std::size_t>(fractionDigits);
  const long long limit = static_cast<long long>(kMaxWrittenOutDigits);
  if (n.exponent && (wholeDigits > limit || fractionDigits > limit)) {
    n.tooLong = true;
    return;
  }
  if (point <= 0) {
    n.fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= size) {
    n.whole = digits + std::string(static_cast<std::size_t>(point - size), '0');
  } else {
    n.whole = digits.substr(0, static_cast<std::size_t>(point));
    n.fraction = digits.substr(static_cast<std::size_t>(point));
  }
}

}  // namespace

std::optional<CellNumber> parseCellNumber(std::string_view cell, char separator) {
  cell = trimmed(cell);
  CellNumber n;
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) n.negative = cell[i++] == '-';
  bool anyDigit = false;
  // The digits as written, and how many stand before the decimal mark.
  std::string digits;
  while (i < cell.size() && isDigit(cell[i])) {
    digits += cell[i++];
    anyDigit = true;
  }
  const long long wholeWritten = static_cast<long long>(digits.size());
  const bool mark = i < cell.size() && (cell[i] == '.' || (separator == ';' && cell[i] == ','));
  if (mark) {
    ++i;
    while (i < cell.size() && isDigit(cell[i])) {
      digits += cell[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return std::nullopt;
  long long exponent = 0;
  if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) negativeExponent = cell[i++] == '-';
    if (i == cell.size() || !isDigit(cell[i])) return std::nullopt;
    while (i < cell.size() && isDigit(cell[i])) {
      exponent = std::min(kExponentCap, exponent * 10 + (cell[i++] - '0'));
    }
    if (negativeExponent) exponent = -exponent;
    n.exponent = true;
  }
  if (i != cell.size()) return std::nullopt;
  // Leading zeros move the mark; trailing zeros go where they do not.
  const std::size_t leading = std::min(digits.find_first_not_of('0'), digits.size());
  digits.erase(0, leading);
  long long point = wholeWritten - static_cast<long long>(leading) + exponent;
  const std::size_t last = digits.find_last_not_of('0');
  digits.erase(last == std::string::npos ? 0 : last + 1);
  if (digits.empty()) {
    n.negative = false;  // -0 is 0
    return n;
  }
  placeDecimalMark(digits, point, n);
  return n;
}

namespace {

// Adds one to the decimal digits of a whole number.
std::string incremented(std::string digits) {
  for (std::size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return digits;
    }
    digits[i - 1] = '0';
  }
  return "1" + digits;
}

// Takes one from the decimal digits of a whole number of at least 1; no
// leading zeros in the result (empty for 0).
std::string decremented(std::string digits) {
  for (std::size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '0') {
      --digits[i - 1];
      break;
    }
    digits[i - 1] = '9';
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return digits;
}

}  // namespace

CellNumber plusOne(CellNumber n) {
  if (!n.negative) {
    n.whole = incremented(n.whole);
  } else if (!n.whole.empty()) {
    // -(w.f) + 1 = -((w - 1).f)
    n.whole = decremented(n.whole);
    if (n.whole.empty() && n.fraction.empty()) n.negative = false;
  } else {
    // -0.f + 1 = 1 - 0.f: the fraction's complement to one (its last digit
    // is not 0, so nothing trails).
    std::string complement = n.fraction;
    for (char& d : complement) d = static_cast<char>('9' - (d - '0'));
    ++complement.back();
    n.fraction = complement;
    n.negative = false;
  }
  n.wholeDigits = n.whole.size();
  n.fractionDigits = n.fraction.size();
  return n;
}

std::string numberFieldText(const CellNumber& number, std::uint32_t width,
                            std::uint32_t decimals) {
  std::string text = number.negative ? "-" : "";
  text += number.whole.empty() ? "0" : number.whole;
  if (decimals > 0) {
    text += '.';
    text += number.fraction;
    text.append(decimals - number.fraction.size(), '0');
  }
  return std::string(width - text.size(), ' ') + text;
}

std::vector<std::string> fieldNamesFor(const std::vector<std::string>& headerCells) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < headerCells.size(); ++i) {
    std::string base;
    for (char c : trimmed(headerCells[i])) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      base += isLetter(c) || isDigit(c) || c == '_' ? c : '_';
    }
    if (base.empty()) base = "FIELD" + std::to_string(i + 1);
    if (!isLetter(base[0])) base = "F" + base;
    if (base.size() > kMaxStoredNameLength) base.resize(kMaxStoredNameLength);
    std::string name = base;
    for (int k = 2; taken.count(name) > 0; ++k) {
      const std::string suffix = "_" + std::to_string(k);
      name = base.substr(0, kMaxStoredNameLength - suffix.size()) + suffix;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

namespace {

// Why the file is not a table of rows at all: a quote not closed, no
// header, no rows, rows of other lengths than the header; nothing when it
// is one.
std::optional<std::string> shapeRefusal(const CsvParse& csv) {
  if (csv.unclosedQuoteLine) {
    return "line " + std::to_string(*csv.unclosedQuoteLine) + ": a quoted field is not closed";
  }
  if (csv.records.empty()) return "no header row";
  const std::size_t columns = csv.records.front().fields.size();
  if (csv.records.size() == 1) return "no rows of numbers below the header";
  for (const CsvRecord& r : csv.records) {
    if (r.fields.size() != columns) {
      return "line " + std::to_string(r.line) + ": " + std::to_string(r.fields.size()) +
             " fields where the header has " + std::to_string(columns);
    }
  }
  return std::nullopt;
}

// A first column of labels: an empty header cell, or a cell that is no
// number.
bool hasLabelColumn(const CsvParse& csv) {
  const CsvRecord& header = csv.records.front();
  const std::size_t columns = header.fields.size();
  bool labels = columns > 1 && trimmed(header.fields[0]).empty();
  for (std::size_t r = 1; r < csv.records.size() && !labels && columns > 1; ++r) {
    labels = !parseCellNumber(csv.records[r].fields[0], csv.separator);
  }
  return labels;
}

// Whether a number written out fits a numeric field on its own.
bool fitsAField(const CellNumber& n) {
  if (n.tooLong || n.fractionDigits > kMaxNumericDecimals) return false;
  const std::size_t whole = (n.negative ? 1 : 0) + std::max<std::size_t>(1, n.wholeDigits);
  return whole + (n.fractionDigits > 0 ? 1 + n.fractionDigits : 0) <= kMaxNumericWidth;
}

// Why a number in exponent form is refused: its exact decimal form, or how
// long that would be, does not fit a numeric field.
std::string exponentRefusal(const std::string& cell, const CellNumber& n) {
  std::string written;
  if (!n.tooLong) {
    written = (n.negative ? "-" : "") + (n.whole.empty() ? std::string("0") : n.whole) +
              (n.fraction.empty() ? "" : "." + n.fraction);
  } else if (n.wholeDigits > kMaxWrittenOutDigits) {
    written = std::to_string(n.wholeDigits) + " digits before the decimal mark";
  } else {
    written = std::to_string(n.fractionDigits) + " decimals";
  }
  return "the number '" + shownInput(trimmed(cell)) +
         "' in exponent form does not fit a numeric field: written out exactly it is " + written +
         ", and a numeric field holds at most " + std::to_string(kMaxNumericWidth) +
         " characters with at most " + std::to_string(kMaxNumericDecimals) + " decimals";
}

// Every cell from column `first` on a number; each column's width and
// decimals into `widths`. The numbers are not kept: encodeRecords reads
// them again, so that a large file takes little more memory than its text.
std::optional<std::string> measureColumns(const CsvParse& csv, std::size_t first,
                                          const MatrixOptions& options,
                                          std::vector<ColumnWidth>& widths) {
  const std::size_t columns = csv.records.front().fields.size();
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    const CsvRecord& record = csv.records[r];
    for (std::size_t c = first; c < columns; ++c) {
      const std::string& cell = record.fields[c];
      if (trimmed(cell).empty()) {
        return cellPosition(record, c) + ": an empty cell (write the number, 0 if it is 0)";
      }
      std::optional<CellNumber> n = parseCellNumber(cell, csv.separator);
      if (!n) return cellPosition(record, c) + ": not a number: '" + shownInput(cell) + "'";
      ColumnWidth& w = widths[c - first];
      if (n->exponent) {
        if (!fitsAField(*n)) return cellPosition(record, c) + ": " + exponentRefusal(cell, *n);
        w.exponent = true;
      }
      if (options.addOne) n = plusOne(*n);
      const std::size_t whole = (n->negative ? 1 : 0) + std::max<std::size_t>(1, n->whole.size());
      w.wholeWidth = std::max(w.wholeWidth, static_cast<std::uint32_t>(whole));
      w.decimals = std::max(w.decimals, static_cast<std::uint32_t>(n->fraction.size()));
    }
  }
  return std::nullopt;
}

// The numeric fields of the measured columns, named after the header
// cells; a refusal when a column or the record is beyond what a table
// holds.
std::optional<std::string> planFields(const CsvRecord& header, std::size_t first,
                                      const std::vector<ColumnWidth>& widths,
                                      std::vector<FieldDesc>& fields) {
  const std::size_t kept = widths.size();
  if (kept > kMaxFieldCount) {
    return std::to_string(kept) + " columns of numbers, a table holds at most " +
           std::to_string(kMaxFieldCount);
  }
  std::vector<std::string> headerCells(header.fields.begin() + static_cast<long>(first),
                                       header.fields.end());
  const std::vector<std::string> names = fieldNamesFor(headerCells);
  for (std::size_t c = 0; c < kept; ++c) {
    const std::string column = "column " + std::to_string(c + first + 1) + " (" + names[c] + ")";
    // Each number fits on its own; together they may not.
    const std::string exponents =
        widths[c].exponent ? " (numbers in exponent form counted as written out exactly)" : "";
    if (widths[c].decimals > kMaxNumericDecimals) {
      return column + ": numbers with " + std::to_string(widths[c].decimals) +
             " decimals, a numeric field holds at most " + std::to_string(kMaxNumericDecimals) +
             exponents;
    }
    if (fieldWidth(widths[c]) > kMaxNumericWidth) {
      return column + ": numbers of " + std::to_string(fieldWidth(widths[c])) +
             " characters, a numeric field holds at most " + std::to_string(kMaxNumericWidth) +
             exponents;
    }
    FieldDesc f;
    f.name = names[c];
    f.type = 'N';
    f.length = fieldWidth(widths[c]);
    f.decimals = static_cast<std::uint8_t>(widths[c].decimals);
    fields.push_back(f);
  }
  assignOffsets(fields);
  if (recordLengthFor(fields) > kMaxRecordLength) {
    return "records of " + std::to_string(recordLengthFor(fields)) +
           " characters, a table's records hold at most " + std::to_string(kMaxRecordLength);
  }
  return std::nullopt;
}

// Each row's record bytes, its numbers written into the planned fields.
void encodeRecords(const CsvParse& csv, std::size_t first, const MatrixOptions& options,
                   MatrixLayout& layout) {
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    std::string bytes;
    for (std::size_t c = 0; c < layout.fields.size(); ++c) {
      std::optional<CellNumber> n =
          parseCellNumber(csv.records[r].fields[c + first], csv.separator);
      if (options.addOne) n = plusOne(*n);
      bytes += numberFieldText(*n, layout.fields[c].length, layout.fields[c].decimals);
    }
    layout.records.push_back(std::move(bytes));
  }
}

}  // namespace

bool looksLikeRowNameHeader(std::string_view headerCell) {
  std::string name;
  for (char c : trimmed(headerCell)) {
    name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::string_view rowName : {"id", "year", "row", "index", "rownames", "row.names"}) {
    if (name == rowName) return true;
  }
  return false;
}

MatrixPlan planMatrixTable(const CsvParse& csv, const MatrixOptions& options) {
  MatrixPlan plan;
  if (std::optional<std::string> refusal = shapeRefusal(csv)) {
    plan.refusal = std::move(*refusal);
    return plan;
  }
  const CsvRecord& header = csv.records.front();
  const bool labels = hasLabelColumn(csv);
  const std::size_t first = labels ? 1 : 0;
  std::vector<ColumnWidth> widths(header.fields.size() - first);
  MatrixLayout layout;
  std::optional<std::string> refusal = measureColumns(csv, first, options, widths);
  if (!refusal) refusal = planFields(header, first, widths, layout.fields);
  if (refusal) {
    plan.refusal = std::move(*refusal);
    return plan;
  }
  encodeRecords(csv, first, options, layout);
  layout.labelsLeftOut = labels;
  if (labels) layout.labelHeader = header.fields[0];
  if (!labels && looksLikeRowNameHeader(header.fields[0])) {
    layout.rowNameHeader = std::string(trimmed(header.fields[0]));
  }
  layout.plusOne = options.addOne;
  plan.layout = std::move(layout);
  return plan;
}

}  // namespace zephranol
