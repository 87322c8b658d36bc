// Laying out a matrix table from CSV records.
#include "program/csv_matrix.h"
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
};

std::uint32_t fieldWidth(const ColumnWidth& w) {
  return w.wholeWidth + (w.decimals > 0 ? 1 + w.decimals : 0);
}

}  // namespace

std::optional<CellNumber> parseCellNumber(std::string_view cell, char separator) {
  cell = trimmed(cell);
  CellNumber n;
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) n.negative = cell[i++] == '-';
  bool anyDigit = false;
  while (i < cell.size() && isDigit(cell[i])) {
    if (!(n.whole.empty() && cell[i] == '0')) n.whole += cell[i];
    anyDigit = true;
    ++i;
  }
  const bool mark = i < cell.size() && (cell[i] == '.' || (separator == ';' && cell[i] == ','));
  if (mark) {
    ++i;
    while (i < cell.size() && isDigit(cell[i])) {
      n.fraction += cell[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit || i != cell.size()) return std::nullopt;
  while (!n.fraction.empty() && n.fraction.back() == '0') n.fraction.pop_back();
  if (n.whole.empty() && n.fraction.empty()) n.negative = false;  // -0 is 0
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

MatrixPlan planMatrixTable(const CsvParse& csv) {
  MatrixPlan plan;
  if (csv.unclosedQuoteLine) {
    plan.refusal = "line " + std::to_string(*csv.unclosedQuoteLine) +
                   ": a quoted field is not closed";
    return plan;
  }
  if (csv.records.empty()) {
    plan.refusal = "no header row";
    return plan;
  }
  const CsvRecord& header = csv.records.front();
  const std::size_t columns = header.fields.size();
  if (csv.records.size() == 1) {
    plan.refusal = "no rows of numbers below the header";
    return plan;
  }
  for (const CsvRecord& r : csv.records) {
    if (r.fields.size() != columns) {
      plan.refusal = "line " + std::to_string(r.line) + ": " + std::to_string(r.fields.size()) +
                     " fields where the header has " + std::to_string(columns);
      return plan;
    }
  }

  // A first column of labels: an empty header cell, or a cell that is no
  // number.
  bool labels = columns > 1 && trimmed(header.fields[0]).empty();
  for (std::size_t r = 1; r < csv.records.size() && !labels && columns > 1; ++r) {
    labels = !parseCellNumber(csv.records[r].fields[0], csv.separator);
  }
  const std::size_t first = labels ? 1 : 0;

  // Every other cell a number; each column's width and decimals. The
  // numbers are not kept: the second pass reads them again, so that a large
  // file takes little more memory than its text.
  const std::size_t kept = columns - first;
  std::vector<ColumnWidth> widths(kept);
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    const CsvRecord& record = csv.records[r];
    for (std::size_t c = first; c < columns; ++c) {
      const std::string& cell = record.fields[c];
      if (trimmed(cell).empty()) {
        plan.refusal = cellPosition(record, c) + ": an empty cell (write the number, 0 if it is 0)";
        return plan;
      }
      std::optional<CellNumber> n = parseCellNumber(cell, csv.separator);
      if (!n) {
        plan.refusal = cellPosition(record, c) + ": not a number: '" + cell + "'";
        return plan;
      }
      ColumnWidth& w = widths[c - first];
      const std::size_t whole = (n->negative ? 1 : 0) + std::max<std::size_t>(1, n->whole.size());
      w.wholeWidth = std::max(w.wholeWidth, static_cast<std::uint32_t>(whole));
      w.decimals = std::max(w.decimals, static_cast<std::uint32_t>(n->fraction.size()));
    }
  }

  if (kept > kMaxFieldCount) {
    plan.refusal = std::to_string(kept) + " columns of numbers, a table holds at most " +
                   std::to_string(kMaxFieldCount);
    return plan;
  }
  std::vector<std::string> headerCells(header.fields.begin() + static_cast<long>(first),
                                       header.fields.end());
  const std::vector<std::string> names = fieldNamesFor(headerCells);
  MatrixLayout layout;
  for (std::size_t c = 0; c < kept; ++c) {
    const std::string column = "column " + std::to_string(c + first + 1) + " (" + names[c] + ")";
    if (widths[c].decimals > kMaxNumericDecimals) {
      plan.refusal = column + ": numbers with " + std::to_string(widths[c].decimals) +
                     " decimals, a numeric field holds at most " +
                     std::to_string(kMaxNumericDecimals);
      return plan;
    }
    if (fieldWidth(widths[c]) > kMaxNumericWidth) {
      plan.refusal = column + ": numbers of " + std::to_string(fieldWidth(widths[c])) +
                     " characters, a numeric field holds at most " +
                     std::to_string(kMaxNumericWidth);
      return plan;
    }
    FieldDesc f;
    f.name = names[c];
    f.type = 'N';
    f.length = fieldWidth(widths[c]);
    f.decimals = static_cast<std::uint8_t>(widths[c].decimals);
    layout.fields.push_back(f);
  }
  assignOffsets(layout.fields);
  if (recordLengthFor(layout.fields) > kMaxRecordLength) {
    plan.refusal = "records of " + std::to_string(recordLengthFor(layout.fields)) +
                   " characters, a table's records hold at most " +
                   std::to_string(kMaxRecordLength);
    return plan;
  }
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    std::string bytes;
    for (std::size_t c = 0; c < kept; ++c) {
      const std::optional<CellNumber> n =
          parseCellNumber(csv.records[r].fields[c + first], csv.separator);
      bytes += numberFieldText(*n, layout.fields[c].length, layout.fields[c].decimals);
    }
    layout.records.push_back(std::move(bytes));
  }
  layout.labelsLeftOut = labels;
  if (labels) layout.labelHeader = header.fields[0];
  plan.layout = std::move(layout);
  return plan;
}

}  // namespace zephranol
