// Decoding a matrix table: the used cells as doubles, the running totals as
// exact values.
#include "divergence/matrix_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// Whether the first `count` bytes of `text` are all blanks, eight at a
// time; fewer than eight in one masked word where the text is that long.
bool allBlanks(std::string_view text, std::size_t count) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  const char* at = text.data();
  if (std::endian::native == std::endian::little && count < 8 && text.size() >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    const std::uint64_t mask = count == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * count);
    return (word & mask) == (kEightBlanks & mask);
  }
  for (; count >= 8; at += 8, count -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    if (word != kEightBlanks) return false;
  }
  for (; count > 0; ++at, --count) {
    if (*at != ' ') return false;
  }
  return true;
}

// A numeric field's text of the usual form: blanks, an optional minus and
// one to nine digits, then blanks to its end. Its number is that integer,
// as fieldTextToNumber reads it for a field without decimals. The table
// engine writes numbers right-aligned, so the digits are looked for from
// the end first: a cell then costs its digits and one sweep of blanks.
bool plainInteger(std::string_view text, std::int32_t& value) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t i = end;
  std::int32_t v = 0;
  std::int32_t scale = 1;
  while (i > 0 && end - i < 9 && text[i - 1] >= '0' && text[i - 1] <= '9') {
    v += (text[i - 1] - '0') * scale;
    scale *= 10;
    --i;
  }
  if (i == end || (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9')) return false;
  const bool negative = i > 0 && text[i - 1] == '-';
  if (negative) --i;
  if (!allBlanks(text, i)) return false;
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
                                        std::uint32_t cols, ColumnCheck& check) {
  ErrorChannel& errors = tables.errors();
  if (cols > 0 && tables.fieldCount() < static_cast<long long>(cols)) return std::nullopt;

  DecodedMatrix m;
  m.cols = cols;
  m.recordCount = tables.lastRecord();
  m.rows = std::min(rowLimit, m.recordCount);
  if (cols == 0) m.rows = 0;
  const std::vector<FieldDesc>& fields = tables.fields();
  if (!check.usual(fields, cols, m.lastFieldName)) return std::nullopt;

  // Fields whose texts may be of the usual integer form.
  std::vector<char> integerField(cols);
  for (std::uint32_t k = 0; k < cols; ++k) {
    integerField[k] = fields[k].type == 'N' && fields[k].decimals == 0;
  }
  // Room is reserved, and filled row by row as the rows are read: a large
  // matrix is written into once, its pages come in as its rows do, and a
  // table whose first row is no number is given up before any of it.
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
    const std::size_t rowStart = m.cells.size();
    m.cells.resize(rowStart + cols);
    double* cell = m.cells.data() + rowStart;
    for (std::uint32_t k = 0; k < cols; ++k, ++cell) {
      const FieldDesc& field = fields[k];
      std::int32_t small = 0;
      if (integerField[k] &&
          plainInteger(std::string_view(record + field.offset, field.length), small)) {
        *cell = small;
        running.addInteger(small, field.length);
        continue;
      }
      std::optional<NumValue> n = numericField(field, record);
      if (!n) return std::nullopt;
      *cell = n->asDouble();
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

bool ColumnCheck::usual(const std::vector<FieldDesc>& fields, std::uint32_t cols,
                        std::string& lastName) {
  const bool same = known_ && cols == cols_ && fields.size() == names_.size() &&
                    std::equal(fields.begin(), fields.end(), names_.begin(),
                               [](const FieldDesc& f, const std::string& n) { return f.name == n; });
  if (!same) {
    known_ = true;
    cols_ = cols;
    names_.clear();
    for (const FieldDesc& f : fields) names_.push_back(f.name);
    usual_ = check(fields, cols);
  }
  lastName = lastName_;
  return usual_;
}

bool ColumnCheck::check(const std::vector<FieldDesc>& fields, std::uint32_t cols) {
  // Each used field must be the one its name finds (fieldIndex(name) is
  // k): the first field whose name is the name normalised. With a thousand
  // columns, looking each name up along the fields would cost a million
  // comparisons per matrix, so the first position of every name is taken
  // in one pass.
  lastName_.clear();
  if (cols > fields.size()) return false;
  std::unordered_map<std::string_view, std::uint32_t> firstWithName;
  firstWithName.reserve(fields.size());
  for (std::uint32_t i = 0; i < fields.size(); ++i) firstWithName.emplace(fields[i].name, i + 1);
  for (std::uint32_t k = 1; k <= cols; ++k) {
    const std::string& name = fields[k - 1].name;
    if (!isPlainName(name)) return false;
    const auto first = firstWithName.find(normaliseFieldName(name));
    if (first == firstWithName.end() || first->second != k) return false;
  }
  if (cols > 0) lastName_ = fields[cols - 1].name;
  return true;
}

std::optional<DecodedMatrix> decodeCurrentTable(TableSlots& tables, std::uint32_t rowLimit,
                                                std::uint32_t cols, ColumnCheck& check) {
  if (tables.currentTable() == nullptr) return std::nullopt;
  std::optional<DecodedMatrix> m = decodeRows(tables, rowLimit, cols, check);
  // Whatever was read, the table stands where opening it left it.
  if (!tables.errors().endRequested()) tables.goTop();
  return m;
}

}  // namespace zephranol
