// The report phase: arcvals1.txt lists every transition, direct ones green
// and revised ones red and dotted; arcvals2.txt lists the two legs that
// replace each revised transition. Both begin with the header lines of the
// network file and end with an empty line.
#include "network/arc_reports.h"

#include "network/network_files.h"
#include "network/phase_fields.h"
#include "network/report_lines.h"
#include "run/run_context.h"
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

TransitionFields readTransition(TableSlots& tables, const TransitionFieldIndex& at) {
  auto text = [&tables](int field) {
    Value v = tables.getField(field);
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
  };
  return {text(at.citing),
          text(at.cited),
          asNumber(tables.getField(at.value)),
          asNumber(tables.getField(at.firstLeg)),
          asNumber(tables.getField(at.secondLeg)),
          asNumber(tables.getField(at.via))};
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
  TableSlots& tables = ctx.tables;
  beginReport(ctx, kAllTransitionsReport);
  if (ctx.errors.endRequested()) return;
  const TransitionFieldIndex at = transitionFieldIndex(tables);
  forEveryTransition(ctx, [&] {
    TransitionFields t = readTransition(tables, at);
    ctx.console.printLine(tables.isDeleted() ? revisedArcLine(t) : directArcLine(t));
  });
  endReport(ctx);

  beginReport(ctx, kRevisedPathsReport);
  if (ctx.errors.endRequested()) return;
  forEveryTransition(ctx, [&] {
    if (!tables.isDeleted()) return;
    TransitionFields t = readTransition(tables, at);
    ctx.console.printLine(firstLegLine(t));
    ctx.console.printLine(secondLegLine(t));
    ctx.console.printLine(replacedArcLine(t));
  });
  endReport(ctx);
}

}  // namespace zephranol
