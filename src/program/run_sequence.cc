// The run sequence. The trace shows the main routine with the number of the
// step it is on, so a report names the step that was running.
#include "program/run_sequence.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "divergence/divergence_table.h"
#include "divergence/triangle_tables.h"
#include "network/arc_reports.h"
#include "network/arc_weighting.h"
#include "network/transition_table.h"
#include "program/banner_text.h"
#include "context/run_context.h"
#include "core/call_trace.h"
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

// The whole part of a numeric answer; 0 for one that is not a number.
long long wholeAnswer(const RunContext& ctx, const char* name) {
  const Value* v = ctx.vars.find(name);
  const NumValue* n = v ? std::get_if<NumValue>(v) : nullptr;
  if (n == nullptr) return 0;
  const double whole = std::trunc(n->asDouble());
  return std::isfinite(whole) && std::fabs(whole) < 9e18 ? static_cast<long long>(whole) : 0;
}

// The answers as the phases take them, for the summary at the end (the
// phases use run variables of their own, and the final reset releases all).
void recordAnswers(RunContext& ctx) {
  RunFigures& f = ctx.figures;
  f.matrices = wholeAnswer(ctx, "VMATRIX");
  f.rows = wholeAnswer(ctx, "VROW");
  f.columns = wholeAnswer(ctx, "VCOL");
  const Value* code = ctx.vars.find("VCODE");
  if (const std::string* text = code ? std::get_if<std::string>(code) : nullptr) {
    f.direction = *text;
  }
}

void recordEnd(RunContext& ctx, std::chrono::steady_clock::time_point phasesStarted) {
  ctx.figures.phasesTime = std::chrono::steady_clock::now() - phasesStarted;
  ctx.figures.finished = true;
}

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
  recordAnswers(ctx);
  const auto phasesStarted = std::chrono::steady_clock::now();
  for (auto phase : {buildDivergenceTable, buildTriangleTables, weightNetworkArcs,
                     buildTransitionTable, reviseTransitions, writeArcReports}) {
    phase(ctx);
    if (ending(ctx)) return;
  }

  recordEnd(ctx, phasesStarted);

  trace.setLine(kOutputOn);
  ctx.console.setOutputEnabled(true);
  trace.setLine(kFinalReset);
  resetState(ctx);
}

}  // namespace zephranol
