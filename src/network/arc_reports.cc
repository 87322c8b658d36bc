// The report phase: arcvals1.txt lists every transition, direct ones green
// and revised ones red and dotted; arcvals2.txt lists the two legs that
// replace each revised transition. Both begin with the header lines of the
// network file and end with an empty line.
#include "network/arc_reports.h"

#include "network/network_names.h"
#include "network/phase_fields.h"
#include "network/report_lines.h"
#include "run/context/run_context.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

using namespace network;

// Field positions of the transition table.
struct TransitionFieldIndex {
  int citing, cited, value, firstLeg, secondLeg, via;
};

TransitionFieldIndex transitionFieldIndex(TableSlots& tables) {
  return {tables.fieldIndex(kCitingField),    tables.fieldIndex(kCitedField),
          tables.fieldIndex(kValueField),     tables.fieldIndex(kFirstLegField),
          tables.fieldIndex(kSecondLegField), tables.fieldIndex(kRevisionField)};
}

// The fields of the current record that its report lines show: the legs
// only for a revised transition.
TransitionFields readTransition(TableSlots& tables, const TransitionFieldIndex& at,
                                bool withLegs) {
  auto text = [&tables](int field) {
    Value v = tables.getField(field);
    std::string* s = std::get_if<std::string>(&v);
    return s ? std::move(*s) : std::string();
  };
  TransitionFields t;
  t.citing = text(at.citing);
  t.cited = text(at.cited);
  t.value = asNumber(tables.getField(at.value));
  if (withLegs) {
    t.firstLeg = asNumber(tables.getField(at.firstLeg));
    t.secondLeg = asNumber(tables.getField(at.secondLeg));
    t.via = asNumber(tables.getField(at.via));
  }
  return t;
}

// Opens a report file and writes the header: the lines of the network file
// up to and including the first one that holds "*Arc" (an empty line when
// none does). Leaves the transition table current, in record order, on its
// first record.
void beginReport(RunContext& ctx, const char* fileName) {
  TableSlots& tables = ctx.tables;
  tables.selectSlot(kLineSlot);
  tables.goTop();
  tables.eraseFile(fileName);
  ctx.transcript.openFile(fileName);
  if (ctx.errors.endRequested()) return;
  ctx.transcript.setEnabled(true);
  while (!containsText(kReportHeaderEnd, readText(ctx, kLineField)) && !tables.atEnd()) {
    ctx.pollKeyboard();
    if (ctx.errors.endRequested()) return;
    ctx.console.printLine(trimRight(readText(ctx, kLineField)));
    tables.skip(1);
  }
  ctx.console.printLine(trimRight(readText(ctx, kLineField)));

  tables.selectSlot(kTransitionSlot);
  tables.clearOrders();
  tables.goTop();
}

// The empty line that ends the last body line, then the file is closed.
void endReport(RunContext& ctx) {
  if (ctx.errors.endRequested()) return;
  ctx.console.printLine("");
  ctx.transcript.closeFile();
}

// Runs `writeRecord` on every record of the transition table in record order.
template <typename WriteRecord>
void forEveryTransition(RunContext& ctx, WriteRecord writeRecord) {
  TableSlots& tables = ctx.tables;
  while (!tables.atEnd()) {
    ctx.pollKeyboard();
    if (ctx.errors.endRequested()) return;
    writeRecord();
    tables.skip(1);
  }
}

}  // namespace

void writeArcReports(RunContext& ctx) {
  if (ctx.errors.endRequested()) return;
  TableSlots& tables = ctx.tables;
  beginReport(ctx, kAllTransitionsReport);
  if (ctx.errors.endRequested()) return;
  const TransitionFieldIndex at = transitionFieldIndex(tables);
  forEveryTransition(ctx, [&] {
    const bool revised = tables.isDeleted();
    TransitionFields t = readTransition(tables, at, false);
    ctx.console.printLine(revised ? revisedArcLine(t) : directArcLine(t));
  });
  endReport(ctx);

  beginReport(ctx, kRevisedPathsReport);
  if (ctx.errors.endRequested()) return;
  forEveryTransition(ctx, [&] {
    if (!tables.isDeleted()) return;
    TransitionFields t = readTransition(tables, at, true);
    ctx.console.printLine(firstLegLine(t));
    ctx.console.printLine(secondLegLine(t));
    ctx.console.printLine(replacedArcLine(t));
  });
  endReport(ctx);
}

}  // namespace zephranol
