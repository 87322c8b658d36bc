// A matrix table laid out from the records of a CSV file: the header row
// gives the field names, every other row a record; each column becomes a
// numeric field just wide enough, with just the decimals, to hold each of
// its numbers digit for digit. Pure: no file access.
//
// A first column of labels (an empty header cell over it, or any cell in it
// that is not a number) is left out. Any other cell must be a number: an
// optional sign, digits with an optional decimal mark ('.', or ',' too in a
// file separated by semicolons), an optional exponent ("e" or "E", an
// optional sign and digits, as numpy.savetxt writes 1.000000000000000000e+00),
// spaces around it allowed; an empty cell is refused like any other, since
// only the user knows whether it means 0. A number in exponent form is
// written out exactly, digit for digit from its text (never through a
// binary floating-point number): 1E-05 is 0.00001.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/csv_records.h"
#include "tables/table_format.h"

namespace zephranol {

// What a numeric field can hold.
inline constexpr std::uint32_t kMaxNumericWidth = 19;
inline constexpr std::uint32_t kMaxNumericDecimals = 15;

// Exponent forms are written out only up to this many digits on either
// side of the decimal mark; a numeric field holds far fewer.
inline constexpr std::size_t kMaxWrittenOutDigits = 64;

// A cell's number, its digits as written (an exponent form written out): no
// leading zeros in the whole part, no trailing zeros in the fraction.
struct CellNumber {
  bool negative = false;
  std::string whole;     // empty for 0
  std::string fraction;  // empty when none
  bool exponent = false;  // written in exponent form
  // An exponent form whose digits on one side of the decimal mark would
  // exceed kMaxWrittenOutDigits: whole and fraction are then empty, and
  // these count the digits it has written out.
  bool tooLong = false;
  std::size_t wholeDigits = 0;
  std::size_t fractionDigits = 0;
};

std::optional<CellNumber> parseCellNumber(std::string_view cell, char separator);

// The number plus one, exactly. REQUIRES: !number.tooLong.
CellNumber plusOne(CellNumber number);

// The field text of number, `width` characters with `decimals` decimals,
// right-aligned. REQUIRES: it fits.
std::string numberFieldText(const CellNumber& number, std::uint32_t width,
                            std::uint32_t decimals);

// Field names from header cells: capitals, digits and "_" only, starting with
// a letter, at most 10 characters, each one different.
std::vector<std::string> fieldNamesFor(const std::vector<std::string>& headerCells);

struct MatrixLayout {
  std::vector<FieldDesc> fields;
  std::vector<std::string> records;  // the field bytes of each record, R - 1 each
  bool labelsLeftOut = false;        // the first column was labels
  std::string labelHeader;           // its header cell
  // The first column kept as numbers though its header reads like a row
  // name ("id", "year", "row", "index", ...): that header, else empty.
  std::string rowNameHeader;
  bool plusOne = false;              // every value written plus one
};

// Options of the layout.
struct MatrixOptions {
  // Every value plus one: a zero cell makes a divergence infinite, and one
  // added to every count is the usual remedy.
  bool addOne = false;
};

// The layout, or the one line (without the file name) that says why the
// records cannot be a matrix table, such as
// "line 3, column 2: not a number: 'n/a'".
struct MatrixPlan {
  std::optional<MatrixLayout> layout;
  std::string refusal;
};

MatrixPlan planMatrixTable(const CsvParse& csv, const MatrixOptions& options = {});

// Whether a header cell reads like the name of a column of row names or row
// numbers ("id", "year", "row", "index", any capitals).
bool looksLikeRowNameHeader(std::string_view headerCell);

}  // namespace zephranol
