// The report phase: arcvals1.txt lists every transition, direct ones green
// and revised ones red and dotted; arcvals2.txt lists the two legs that
// replace each revised transition. Both begin with the header lines of the
// network file and end with an empty line.
#include "network/arc_reports.h"

#include "network/network_names.h"
#include "network/phase_fields.h"
#include "network/report_body.h"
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
void readTransition(TableSlots& tables, const TransitionFieldIndex& at, bool withLegs,
                    TransitionFields& t) {
  auto text = [&tables](int field, std::string& into) {
    Value v = tables.getField(field);
    std::string* s = std::get_if<std::string>(&v);
    into = s ? std::move(*s) : std::string();
  };
  text(at.citing, t.citing);
  text(at.cited, t.cited);
  t.value = asNumber(tables.getField(at.value));
  if (withLegs) {
    t.firstLeg = asNumber(tables.getField(at.firstLeg));
    t.secondLeg = asNumber(tables.getField(at.secondLeg));
    t.via = asNumber(tables.getField(at.via));
  }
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

}  // namespace

void writeArcReports(RunContext& ctx) {
  if (ctx.errors.endRequested()) return;
  TableSlots& tables = ctx.tables;

  beginReport(ctx, kAllTransitionsReport);
  if (ctx.errors.endRequested()) return;
  const TransitionFieldIndex at = transitionFieldIndex(tables);
  // Every record in record order: a direct line, or a revised one for a
  // record with the deletion mark.
  writeReportBody(
      ctx,
      [&tables, &at](ReportRecord& r) {
        r.revised = tables.isDeleted();
        readTransition(tables, at, false, r.fields);
        return true;
      },
      [](ReportLines& lines, const ReportRecord& r) {
        lines.add(r.revised ? appendRevisedArcLine : appendDirectArcLine, r.fields);
      });
  endReport(ctx);

  beginReport(ctx, kRevisedPathsReport);
  if (ctx.errors.endRequested()) return;
  // The marked records only: first leg, second leg, the transition replaced.
  writeReportBody(
      ctx,
      [&tables, &at](ReportRecord& r) {
        if (!tables.isDeleted()) return false;
        readTransition(tables, at, true, r.fields);
        return true;
      },
      [](ReportLines& lines, const ReportRecord& r) {
        lines.add(appendFirstLegLine, r.fields);
        lines.add(appendSecondLegLine, r.fields);
        lines.add(appendReplacedArcLine, r.fields);
      });
  endReport(ctx);
}

}  // namespace zephranol
