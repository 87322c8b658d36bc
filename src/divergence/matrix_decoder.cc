// Decoding a matrix table: the used cells as doubles, the running totals as
// exact values.
#include "divergence/matrix_decoder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "values/evaluate_answer.h"
#include "values/num_arith.h"

namespace zephranol {

namespace {

const NumValue* asNumber(const Value& v) { return std::get_if<NumValue>(&v); }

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
    for (std::uint32_t k = 1; k <= cols; ++k) {
      Value v = tables.getField(static_cast<int>(k));
      const NumValue* n = asNumber(v);
      if (n == nullptr || errors.endRequested()) return std::nullopt;
      m.cells.push_back(n->asDouble());
      total = addNumbers(total, *n);
    }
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
