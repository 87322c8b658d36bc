// The run sequence. The trace shows the main routine with the number of the
// step it is on, so a report names the step that was running.
#include "program/run_sequence.h"

#include <optional>

#include "context/run_context.h"
#include "core/call_trace.h"
#include "divergence/divergence_table.h"
#include "divergence/triangle_tables.h"
#include "network/arc_reports.h"
#include "network/arc_weighting.h"
#include "network/transition_table.h"
#include "program/banner_text.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

enum Step {
  kStartReset = 1,
  kBanner = 2,
  kFirstPause = 3,
  kFirstClear = 4,
  kWorkVariables = 5,
  kAskMatrices = 6,
  kAskRows = 7,
  kAskColumns = 8,
  kAskDirection = 9,
  kSecondClear = 10,
  kNotice = 11,
  kSecondPause = 12,
  kPhases = 13,
  kOutputOn = 14,
  kFinalReset = 15,
};

constexpr std::string_view kDirections = "CD";

void resetState(RunContext& ctx) {
  ctx.tables.closeAllTables();
  ctx.vars.releaseAll();
  ctx.transcript.setEnabled(false);
  ctx.transcript.closeFile();
}

bool ending(RunContext& ctx) { return ctx.errors.endRequested(); }

void pause(RunContext& ctx) {
  if (ctx.given.passPauses()) {
    ctx.console.passPause();
  } else {
    ctx.console.pause();
  }
}

}  // namespace

void ZEPHRANOL(RunContext& ctx) {
  CallTrace& trace = ctx.errors.trace();
  TraceScope scope(trace, "ZEPHRANOL", kStartReset);
  resetState(ctx);
  if (ending(ctx)) return;

  trace.setLine(kBanner);
  for (std::string_view line : kBannerText) ctx.console.printLine(line);
  trace.setLine(kFirstPause);
  pause(ctx);
  if (ending(ctx)) return;
  trace.setLine(kFirstClear);
  ctx.console.clear();

  trace.setLine(kWorkVariables);
  for (const char* name : {"C", "R", "N1", "N2"}) ctx.vars.assign(name, false);

  const NameResolver resolve = ctx.nameResolver();
  trace.setLine(kAskMatrices);
  ctx.prompts.askValue(kMatricesPrompt, "VMATRIX", ctx.vars, resolve, ctx.given.matrices);
  if (ending(ctx)) return;
  trace.setLine(kAskRows);
  ctx.prompts.askValue(kRowsPrompt, "VROW", ctx.vars, resolve, ctx.given.rows);
  if (ending(ctx)) return;
  trace.setLine(kAskColumns);
  ctx.prompts.askValue(kColumnsPrompt, "VCOL", ctx.vars, resolve, ctx.given.columns);
  if (ending(ctx)) return;

  trace.setLine(kAskDirection);
  std::string direction;
  // A given direction is taken at the first asking only, so that the
  // question can never repeat itself without a key.
  std::optional<std::string> given = ctx.given.direction;
  do {
    direction = upperCase(ctx.prompts.readAnswer(kDirectionPrompt, given));
    given.reset();
    if (ending(ctx)) return;
    ctx.vars.assign("VCODE", direction);
  } while (!containsText(direction, kDirections));

  trace.setLine(kSecondClear);
  ctx.console.clear();
  trace.setLine(kNotice);
  for (std::string_view line : kNoticeText) ctx.console.printLine(line);
  trace.setLine(kSecondPause);
  pause(ctx);
  if (ending(ctx)) return;

  trace.setLine(kPhases);
  for (auto phase : {buildDivergenceTable, buildTriangleTables, weightNetworkArcs,
                     buildTransitionTable, reviseTransitions, writeArcReports}) {
    phase(ctx);
    if (ending(ctx)) return;
  }

  trace.setLine(kOutputOn);
  ctx.console.setOutputEnabled(true);
  trace.setLine(kFinalReset);
  resetState(ctx);
}

}  // namespace zephranol
