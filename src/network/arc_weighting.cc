// The arc weighting phase: every line after the arcs header of histcite.net
// gets the value of its two nodes from the value table, and the whole
// network goes to hist2.txt and the screen. hist2.txt is written only after
// every line was rewritten, so a run that ends on a bad arc, or on a list
// section (*Arcslist, *Edgeslist) it cannot read arcs from, leaves it alone.
#include "network/arc_weighting.h"

#include "context/phase_progress.h"
#include "context/run_context.h"
#include "network/arc_line.h"
#include "network/line_table.h"
#include "network/list_section.h"
#include "network/network_names.h"
#include "network/phase_fields.h"
#include "network/value_table.h"
#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

using namespace network;

// Rewrites the lines from the current one of the line table to its end.
void weightArcLines(RunContext& ctx) {
  TableSlots& tables = ctx.tables;
  ValueLookup lookup(ctx);
  const long long first = tables.recordNumber();
  PhaseProgress progress(ctx, "Weighting", "lines", tables.lastRecord() - first + 1);
  while (!tables.atEnd() && !ctx.errors.endRequested()) {
    progress.set(tables.recordNumber() - first);
    ctx.pollCancel();
    if (ctx.errors.endRequested()) return;
    const std::string text = readText(ctx, kLineField);
    // A list section after the arcs (*Edgeslist) holds no arc of two nodes.
    if (stopAtListSection(ctx, text, tables.recordNumber())) return;
    ArcLineParts parts = splitArcLine(text);
    const ArcLineParts nodes = arcNodeTexts(text);
    NumValue citing = textToNumber(nodes.citing);
    NumValue cited = textToNumber(nodes.cited);
    ctx.vars.assign("V1", parts.citing);
    ctx.vars.assign("V2", parts.cited);
    ctx.vars.assign("N1", citing);
    ctx.vars.assign("N2", cited);

    tables.selectSlot(kWeightingValueSlot);
    ctx.vars.assign("H", tables.fieldName(wholePosition(cited)));
    std::optional<Value> value = lookup.read(wholePosition(citing), wholePosition(cited));
    if (!value || ctx.errors.endRequested()) return;
    std::string line = weightedArcLine(parts, asNumber(*value));
    ctx.vars.assign("V3", line);

    tables.selectSlot(kLineSlot);
    assignField(ctx, kLineField, line);
    tables.skip(1);
  }
}

// Writes every line of the line table, without its trailing spaces, as one
// console line into `fileName`.
void writeNetwork(RunContext& ctx, const char* fileName) {
  TableSlots& tables = ctx.tables;
  tables.selectSlot(kLineSlot);
  tables.goTop();
  ctx.transcript.openFile(fileName);
  if (ctx.errors.endRequested()) return;
  ctx.transcript.setEnabled(true);
  while (!tables.atEnd() && !ctx.errors.endRequested()) {
    ctx.pollCancel();
    if (ctx.errors.endRequested()) break;
    ctx.console.printLine(trimRight(readText(ctx, kLineField)));
    tables.skip(1);
  }
  ctx.transcript.closeFile();
}

}  // namespace

void weightNetworkArcs(RunContext& ctx) {
  if (ctx.errors.endRequested()) return;
  ctx.console.clear();
  rebuildLineTable(ctx);
  if (ctx.errors.endRequested()) return;
  openValueTable(ctx, kWeightingValueSlot);
  ctx.tables.selectSlot(kLineSlot);
  if (ctx.errors.endRequested()) return;
  weightArcLines(ctx);
  if (ctx.errors.endRequested()) return;
  writeNetwork(ctx, kWeightedNetworkFile);
}

}  // namespace zephranol
