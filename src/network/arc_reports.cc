// The report phase: arcvals1.txt lists every transition, direct ones green
// and revised ones red and dotted; arcvals2.txt lists the two legs that
// replace each revised transition. Both begin with the header lines of the
// network file and end with an empty line.
#include "network/arc_reports.h"

#include "context/run_context.h"
#include "network/network_names.h"
#include "network/phase_fields.h"
#include "network/report_body.h"
#include "network/report_lines.h"
#include "network/section_header.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

using namespace network;

// Opens a report file and writes the header: the lines of the network file
// up to and including the first one that holds "*Arc" in any capitals (an
// empty line when none does). Leaves the transition table current, in
// record order, on its first record.
void beginReport(RunContext& ctx, const char* fileName) {
  TableSlots& tables = ctx.tables;
  tables.selectSlot(kLineSlot);
  tables.goTop();
  tables.eraseFile(fileName);
  ctx.transcript.openFile(fileName);
  if (ctx.errors.endRequested()) return;
  ctx.transcript.setEnabled(true);
  while (!holdsSectionHeader(kReportHeaderEnd, readText(ctx, kLineField)) && !tables.atEnd()) {
    ctx.pollCancel();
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
  const TransitionLayout layout = TransitionLayout::of(tables);
  // Every record in record order: a direct line, or a revised one for a
  // record with the deletion mark.
  writeReportBody(ctx, layout, ReportRecords::Every,
                  [](ReportLines& lines, const TransitionFields& t, bool revised) {
                    lines.add(revised ? appendRevisedArcLine : appendDirectArcLine, t);
                  });
  endReport(ctx);

  beginReport(ctx, kRevisedPathsReport);
  if (ctx.errors.endRequested()) return;
  // The marked records only: first leg, second leg, the transition replaced.
  writeReportBody(ctx, layout, ReportRecords::RevisedWithLegs,
                  [](ReportLines& lines, const TransitionFields& t, bool) {
                    lines.add(appendFirstLegLine, t);
                    lines.add(appendSecondLegLine, t);
                    lines.add(appendReplacedArcLine, t);
                  });
  endReport(ctx);
}

}  // namespace zephranol
