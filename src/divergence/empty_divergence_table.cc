// temp.dbf and the empty iij.dbf, in the steps of the divergence phase.
#include "divergence/empty_divergence_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "divergence/divergence_names.h"
#include "divergence/phase_answers.h"
#include "tables/named_fields.h"
#include "tables/structure_tables.h"
#include "tables/table_format.h"

namespace zephranol {

namespace {

using namespace divergence;

constexpr long long kCountLimit = std::numeric_limits<std::int32_t>::max();
// One structure row more than a table can have fields: enough for the
// creation of iij.dbf to fail as it does for any larger count.
constexpr long long kStructureRowLimit = static_cast<long long>(kMaxFieldCount) + 1;

// VCOUNT <= VMATRIX for the first time: reads VMATRIX. Nothing when the
// phase cannot go on.
std::optional<long long> readMatrixCount(RunContext& ctx) {
  std::optional<Value> v = readCountAnswer(ctx.vars, ctx.errors, "VMATRIX");
  if (!v) return std::nullopt;
  if (!isNumber(*v)) {
    // The comparison reports the answer of the wrong kind.
    withinBound(ctx.errors, Value{NumValue::int32(1)}, *v);
    return std::nullopt;
  }
  return countOf(*v, kCountLimit);
}

bool setAllRows(RunContext& ctx, const char* field, const Value& value) {
  ctx.tables.forEachRecord(
      [&] { writeNamedField(ctx.tables, ctx.errors, kQualifierField, field, value); });
  return !ctx.errors.endRequested();
}

// temp.dbf: one structure row per matrix, Matr1 … N 19 8. A count that no
// table can hold fails when iij.dbf is created from these rows, the same
// way whatever the count, and the rows past the first one too many would
// change nothing but the length of temp.dbf: they are not written, so that
// an answer of billions fails at once instead of filling the disk.
std::optional<long long> buildStructureTable(RunContext& ctx) {
  TableSlots& tables = ctx.tables;
  tables.eraseFile(kStructureFile);
  tables.createStructureTable(kStructureTable);
  if (ctx.errors.endRequested()) return std::nullopt;
  setMatrixCounter(ctx.vars, 1);
  const std::optional<long long> count = readMatrixCount(ctx);
  if (!count) return std::nullopt;
  const long long rows = std::min(*count, kStructureRowLimit);
  for (long long n = 1; n <= rows; ++n) {
    ctx.pollCancel();
    tables.appendBlank();
    writeNamedField(tables, ctx.errors, kQualifierField, kFieldNameField, Value{matrixName(n)});
    if (ctx.errors.endRequested()) return std::nullopt;
    setMatrixCounter(ctx.vars, n + 1);
  }
  if (!setAllRows(ctx, kFieldTypeField, Value{std::string(kCellType)}) ||
      !setAllRows(ctx, kFieldLenField, Value{NumValue::int32(kCellLength)}) ||
      !setAllRows(ctx, kFieldDecField, Value{NumValue::int32(kCellDecimals)})) {
    return std::nullopt;
  }
  return count;
}

// iij.dbf with one blank record per matrix, on its first record.
bool buildEmptyTable(RunContext& ctx, long long count) {
  TableSlots& tables = ctx.tables;
  tables.eraseFile(kDivergenceFile);
  tables.createTableFromStructure(kDivergenceTable, kStructureTable);
  if (ctx.errors.endRequested()) return false;
  setMatrixCounter(ctx.vars, 1);
  for (long long n = 1; n <= count; ++n) {
    ctx.pollCancel();
    tables.appendBlank();
    if (ctx.errors.endRequested()) return false;
    setMatrixCounter(ctx.vars, n + 1);
  }
  tables.goTop();
  return !ctx.errors.endRequested();
}

}  // namespace

void setMatrixCounter(RunVariables& vars, long long n) {
  vars.assign("VCOUNT", Value{NumValue::int32(static_cast<std::int32_t>(n))});
}

std::optional<long long> buildEmptyDivergenceTable(RunContext& ctx) {
  const std::optional<long long> count = buildStructureTable(ctx);
  if (!count || !buildEmptyTable(ctx, *count)) return std::nullopt;
  return count;
}

}  // namespace zephranol
