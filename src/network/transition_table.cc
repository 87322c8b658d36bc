// The transition phase: triangle.dbf with one record per ordered pair of
// nodes, its index citing.ntx on the negated citing node, and the marks of
// the transitions that a two-step path beats.
//
// The revision reads the whole table once in the order of the index and
// decides every transition in memory (see path_revision.h); only the revised
// records are written back, marked deleted with their legs.
#include "network/transition_table.h"

#include <vector>

#include "context/phase_progress.h"
#include "context/run_context.h"
#include "network/line_table.h"
#include "network/network_names.h"
#include "network/path_revision.h"
#include "network/phase_fields.h"
#include "network/revision_records.h"
#include "network/value_table.h"
#include "tables/structure_tables.h"
#include "values/num_arith.h"
#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

using namespace network;

struct StructureRow {
  const char* name;
  const char* type;
  int length;
  int decimals;  // kBlankDecimals: left blank
};
constexpr int kBlankDecimals = -1;
constexpr StructureRow kTransitionStructure[] = {
    {"citing", "c", 5, kBlankDecimals},   {"cited", "c", 5, kBlankDecimals},
    {"ncited", "n", 5, kBlankDecimals},   {"nciting", "n", 5, kBlankDecimals},
    {"value", "n", 19, 8},                {"val2", "n", 19, 8},
    {"val3", "n", 19, 8},                 {"revision", "n", 6, kBlankDecimals},
};

// Empties temp.dbf and describes the transition table in it; creates
// triangle.dbf from it, open in the transition slot.
void createTransitionTable(RunContext& ctx) {
  TableSlots& tables = ctx.tables;
  tables.selectSlot(kTransitionSlot);
  tables.openTable(kStructureTable);
  if (ctx.errors.endRequested()) return;
  tables.forEachRecord([&tables] { tables.deleteRecord(); });
  tables.pack();
  for (const StructureRow& row : kTransitionStructure) {
    if (ctx.errors.endRequested()) return;
    tables.appendBlank();
    assignField(ctx, kFieldNameField, std::string(row.name));
    assignField(ctx, kFieldTypeField, std::string(row.type));
    assignField(ctx, kFieldLenField, NumValue::int32(row.length));
    if (row.decimals != kBlankDecimals) {
      assignField(ctx, kFieldDecField, NumValue::int32(row.decimals));
    }
  }
  if (ctx.errors.endRequested()) return;
  tables.eraseFile(kTransitionFile);
  tables.createTableFromStructure(kTransitionTable, kStructureTable);
}

// A node number's text as the CITING and CITED fields hold it.
std::string nodeText(const NumValue& node) { return trimLeft(numberToText(node)); }

// Appends the transition (i, j) for every pair of nodes of the value table.
void fillTransitionTable(RunContext& ctx) {
  TableSlots& tables = ctx.tables;
  openValueTable(ctx, kTransitionValueSlot);
  if (ctx.errors.endRequested()) return;
  tables.selectSlot(kTransitionValueSlot);
  const std::int64_t size = tables.lastRecord();

  tables.selectSlot(kTransitionSlot);
  const int citingField = tables.fieldIndex(kCitingField);
  const int citedField = tables.fieldIndex(kCitedField);
  const int valueField = tables.fieldIndex(kValueField);
  const int nCitingField = tables.fieldIndex(kNCitingField);
  const int nCitedField = tables.fieldIndex(kNCitedField);

  ValueLookup lookup(ctx);
  std::vector<std::string> nodeTexts;
  nodeTexts.reserve(static_cast<std::size_t>(size));
  for (std::int64_t n = 1; n <= size; ++n) {
    nodeTexts.push_back(nodeText(NumValue::int32(static_cast<std::int32_t>(n))));
  }
  PhaseProgress progress(ctx, "Transitions", "transitions", size * size);
  for (std::int64_t c = 1; c <= size; ++c) {
    const NumValue citing = NumValue::int32(static_cast<std::int32_t>(c));
    const std::string& citingText = nodeTexts[c - 1];
    for (std::int64_t r = 1; r <= size; ++r) {
      progress.set((c - 1) * size + r - 1);
      ctx.pollCancel();
      if (ctx.errors.endRequested()) return;
      const NumValue cited = NumValue::int32(static_cast<std::int32_t>(r));
      tables.selectSlot(kTransitionValueSlot);
      std::optional<Value> value = lookup.read(c, r);
      if (!value || ctx.errors.endRequested()) return;

      tables.selectSlot(kTransitionSlot);
      tables.appendBlank();
      tables.putField(citingField, citingText);
      tables.putField(citedField, nodeTexts[r - 1]);
      tables.putField(valueField, *value);
      tables.putField(nCitingField, citing);
      tables.putField(nCitedField, cited);
    }
  }
}

}  // namespace

void buildTransitionTable(RunContext& ctx) {
  if (ctx.errors.endRequested()) return;
  rebuildLineTable(ctx);
  if (ctx.errors.endRequested()) return;
  createTransitionTable(ctx);
  if (ctx.errors.endRequested()) return;
  fillTransitionTable(ctx);
  if (ctx.errors.endRequested()) return;
  ctx.tables.eraseFile(kStrayCitingText);
  TableSlots& tables = ctx.tables;
  tables.selectSlot(kTransitionSlot);
  // The key -NCITING: NCITING is always a number here, so its negation
  // cannot fail and needs no error path.
  const int nCitingField = tables.fieldIndex(kNCitingField);
  tables.createIndex(kIndexName, kIndexKeyText, [&tables, nCitingField] {
    return Value(negateNumber(asNumber(tables.getField(nCitingField))));
  });
}

void reviseTransitions(RunContext& ctx) {
  if (ctx.errors.endRequested()) return;
  ctx.tables.selectSlot(kTransitionSlot);
  // Every transition in the order of the index, then the rule applied to
  // them all in memory, then the revised records written.
  const std::vector<TransitionRow> rows = readTransitionsInOrder(ctx);
  if (ctx.errors.endRequested()) return;
  PhaseProgress progress(ctx, "Revision", "transitions", static_cast<long long>(rows.size()));
  const std::vector<Revision> revisions = findRevisions(
      rows,
      [&ctx, &progress](std::size_t searched) {
        progress.set(static_cast<long long>(searched));
        ctx.pollCancel();
        return !ctx.errors.endRequested();
      },
      ctx.pool);
  if (ctx.errors.endRequested()) return;
  writeRevisions(ctx, rows, revisions);
}

}  // namespace zephranol
