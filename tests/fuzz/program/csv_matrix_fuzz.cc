// Fuzz target: a CSV file of any bytes laid out as a matrix table, with and
// without --add-one. Either the layout is refused with a reason, or every
// record has the record's length and every field's text reads back as the
// number of its cell (plus one with --add-one), exponent forms included:
// what is written out must be the cell's value, digit for digit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program/csv_matrix.h"
#include "program/csv_records.h"

namespace {

using namespace zephranol;

bool sameNumber(const CellNumber& a, const CellNumber& b) {
  return a.negative == b.negative && a.whole == b.whole && a.fraction == b.fraction;
}

void checkLayout(const CsvParse& csv, bool addOne) {
  MatrixOptions options;
  options.addOne = addOne;
  const MatrixPlan plan = planMatrixTable(csv, options);
  if (!plan.layout) {
    if (plan.refusal.empty()) std::abort();
    return;
  }
  const MatrixLayout& layout = *plan.layout;
  if (layout.records.size() + 1 != csv.records.size()) std::abort();
  const std::size_t first = layout.labelsLeftOut ? 1 : 0;
  for (std::size_t r = 0; r < layout.records.size(); ++r) {
    const std::string& bytes = layout.records[r];
    std::size_t at = 0;
    for (std::size_t c = 0; c < layout.fields.size(); ++c) {
      const FieldDesc& f = layout.fields[c];
      if (f.length > kMaxNumericWidth || f.decimals > kMaxNumericDecimals) std::abort();
      if (at + f.length > bytes.size()) std::abort();
      const std::string_view text(bytes.data() + at, f.length);
      at += f.length;
      const auto written = parseCellNumber(text, ',');
      auto cell = parseCellNumber(csv.records[r + 1].fields[c + first], csv.separator);
      if (!written || !cell || written->exponent) std::abort();
      if (addOne) cell = plusOne(*cell);
      if (!sameNumber(*written, *cell)) std::abort();
    }
    if (at != bytes.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CsvParse csv = parseCsv(bytes);
  checkLayout(csv, false);
  checkLayout(csv, true);
  return 0;
}
