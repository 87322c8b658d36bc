// Decoding a matrix table: the used cells as doubles, the running totals as
// exact values.
#include "divergence/matrix_decoder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tables/field_codec.h"
#include "values/evaluate_answer.h"
#include "values/num_arith.h"
#include "values/number_text.h"

namespace zephranol {

namespace {

const NumValue* asNumber(const Value& v) { return std::get_if<NumValue>(&v); }

// A numeric field's text of the usual form: blanks, an optional minus and
// one to nine digits, then blanks to its end. Its number is that integer,
// as fieldTextToNumber reads it for a field without decimals.
bool plainInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  const bool negative = i < n && text[i] == '-';
  if (negative) ++i;
  const std::size_t digitsStart = i;
  std::int32_t v = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  const std::size_t digits = i - digitsStart;
  if (digits == 0 || digits > 9) return false;
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  value = negative ? -v : v;
  return true;
}

// A running total over a row's cells, the same as adding each cell with
// addNumbers: while both are integers a sum is an integer whose format
// depends on its value alone, so integer cells are added as plain integers
// and the total takes its form when anything else comes, or at the end.
class RowTotal {
 public:
  explicit RowTotal(const NumValue& start) : total_(start) {}

  void addInteger(std::int32_t cell, std::uint16_t width) {
    std::int64_t sum = 0;
    if (total_.isInteger() && !__builtin_add_overflow(total_.integer, cell, &sum)) {
      total_.integer = sum;
      pending_ = true;
      return;
    }
    add(NumValue::int32(cell, width));
  }

  void add(const NumValue& cell) { total_ = addNumbers(value(), cell); }

  const NumValue& value() {
    if (pending_) total_ = integerResult(total_.integer);
    pending_ = false;
    return total_;
  }

 private:
  NumValue total_;
  bool pending_ = false;
};

// The number a field of the record holds, as decodeField gives it; nothing
// for a field that is not numeric. A numeric field's text is parsed
// directly, since building a Value for each of a million cells costs more
// than the parse.
std::optional<NumValue> numericField(const FieldDesc& field, const char* record) {
  if (field.type == 'N') {
    return fieldTextToNumber(std::string_view(record + field.offset, field.length),
                             static_cast<int>(field.length), field.decimals);
  }
  Value v = decodeField(field, record);
  if (const NumValue* n = asNumber(v)) return *n;
  return std::nullopt;
}

std::optional<DecodedMatrix> decodeRows(TableSlots& tables, std::uint32_t rowLimit,
                                        std::uint32_t cols) {
  ErrorChannel& errors = tables.errors();
  if (cols > 0 && tables.fieldCount() < static_cast<long long>(cols)) return std::nullopt;

  DecodedMatrix m;
  m.cols = cols;
  m.recordCount = tables.lastRecord();
  m.rows = std::min(rowLimit, m.recordCount);
  if (cols == 0) m.rows = 0;
  // Each used field must be the one its name finds (fieldIndex(name) is
  // k): the first field whose name is the name normalised. With a thousand
  // columns, looking each name up along the fields would cost a million
  // comparisons per matrix, so the first position of every name is taken
  // in one pass.
  const std::vector<FieldDesc>& fields = tables.fields();
  std::unordered_map<std::string_view, std::uint32_t> firstWithName;
  firstWithName.reserve(fields.size());
  for (std::uint32_t i = 0; i < fields.size(); ++i) firstWithName.emplace(fields[i].name, i + 1);
  for (std::uint32_t k = 1; k <= cols; ++k) {
    std::string name = tables.fieldName(k);
    if (!isPlainName(name)) return std::nullopt;
    const auto first = firstWithName.find(normaliseFieldName(name));
    if (first == firstWithName.end() || first->second != k) return std::nullopt;
    m.lastFieldName = std::move(name);
  }

  m.cells.reserve(std::size_t{m.rows} * cols);
  m.rowTotals.reserve(std::size_t{m.rows} + 1);
  NumValue total = NumValue::int32(0);
  m.rowTotals.push_back(total);
  tables.goTop();
  for (std::uint32_t r = 0; r < m.rows; ++r) {
    errors.pollCancel();
    // Reading field 1 reads the record; the others are decoded from the
    // bytes that read left, as getField would decode them.
    Value first = tables.getField(1);
    const char* record = tables.loadedRecord();
    if (asNumber(first) == nullptr || record == nullptr || errors.endRequested()) {
      return std::nullopt;
    }
    RowTotal running(total);
    for (std::uint32_t k = 1; k <= cols; ++k) {
      const FieldDesc& field = fields[k - 1];
      std::int32_t small = 0;
      if (field.type == 'N' && field.decimals == 0 &&
          plainInteger(std::string_view(record + field.offset, field.length), small)) {
        m.cells.push_back(small);
        running.addInteger(small, field.length);
        continue;
      }
      std::optional<NumValue> n = numericField(field, record);
      if (!n) return std::nullopt;
      m.cells.push_back(n->asDouble());
      running.add(*n);
    }
    total = running.value();
    m.rowTotals.push_back(total);
    tables.skip(1);
  }

  tables.goTo(static_cast<long long>(tables.lastRecord()) + 1);
  for (std::uint32_t k = 1; k <= cols; ++k) {
    Value v = tables.getField(static_cast<int>(k));
    const NumValue* n = asNumber(v);
    if (n == nullptr) return std::nullopt;
    m.addBlank(*n);
  }
  if (errors.endRequested()) return std::nullopt;
  return m;
}

}  // namespace

std::optional<DecodedMatrix> decodeCurrentTable(TableSlots& tables, std::uint32_t rowLimit,
                                                std::uint32_t cols) {
  if (tables.currentTable() == nullptr) return std::nullopt;
  std::optional<DecodedMatrix> m = decodeRows(tables, rowLimit, cols);
  // Whatever was read, the table stands where opening it left it.
  if (!tables.errors().endRequested()) tables.goTop();
  return m;
}

}  // namespace zephranol
