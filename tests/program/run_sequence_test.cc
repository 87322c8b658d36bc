// The run sequence on a virtual console: the screens it shows, the answers
// it stores, and where it stops.
#include "program/run_sequence.h"

#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "context/run_context.h"
#include "program/banner_text.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

using InScratchDirectory = testsupport::WorkingScratchDir;
using VirtualRun = VirtualRunOf<RunContext>;

TEST(RunSequence, BannerTextLengths) {
  const std::pair<int, std::size_t> described[] = {{4, 70}, {6, 74}, {7, 69}, {8, 34},
                                                   {19, 52}, {22, 81}, {23, 76}};
  for (auto [line, length] : described) EXPECT_EQ(kBannerText[line - 1].size(), length) << line;
  EXPECT_NE(kBannerText[6].find("HistCite\x99"), std::string_view::npos);
  for (std::string_view p : {kMatricesPrompt, kRowsPrompt, kColumnsPrompt, kDirectionPrompt}) {
    EXPECT_EQ(p.size(), 35u);
  }
}

TEST(RunSequence, BannerStartsBelowTheStartingCursor) {
  InScratchDirectory scratch;
  VirtualRun run(40, 80, false, 3, 5);
  std::string firstText;
  run.backend.onPresent = [&](const ScreenGrid& g) {
    // The callback runs for every screen presented, so only the first text found in row 5 is kept;
    // later screens would otherwise overwrite it.
    if (firstText.empty()) firstText = std::string(g.rowText(5)).substr(0, 12);
  };
  ZEPHRANOL(run.ctx);  // the end of input at the first pause cancels
  EXPECT_EQ(firstText, "This routine");
  EXPECT_EQ(run.ctx.errors.exitStatus(), 1);
  EXPECT_NE(run.backend.errorText().find("Cancelled at: ZEPHRANOL (3)"), std::string::npos);
}

TEST(RunSequence, AnswersAndTheDirectionLoop) {
  InScratchDirectory scratch;
  VirtualRun run;
  // In order: a space for the first pause, the three answers "2*3", "VMATRIX" and "N1", then the
  // directions "", "C ", " C", "x" and "cd", and a space for the second pause. Leaving out a key
  // shifts all later answers to the wrong question.
  run.backend.type(" 2*3\rVMATRIX\rN1\r\rC \r C\rx\rcd\r ");
  ZEPHRANOL(run.ctx);
  // The phases find no matrices here; what matters is what was asked.
  const std::string& out = run.backend.stream();
  const std::size_t directionPrompts = [&] {
    std::size_t n = 0;
    for (std::size_t at = out.find(kDirectionPrompt); at != std::string::npos;
         at = out.find(kDirectionPrompt, at + 1)) {
      ++n;
    }
    return n;
  }();
  EXPECT_EQ(directionPrompts, 5u);  // "", "C ", " C", "x", then "cd"
  // The screen repeats the answers as they were typed: "2*3" and not its result 6.
  EXPECT_NE(out.find(std::string(kMatricesPrompt) + "2*3\r\n" + std::string(kRowsPrompt) +
                     "VMATRIX\r\n" + std::string(kColumnsPrompt) + "N1"),
            std::string::npos);
  EXPECT_NE(out.find("\r\nThe following files are generated:"), std::string::npos);
}

TEST(RunSequence, VariablesAfterTheQuestions) {
  InScratchDirectory scratch;
  VirtualRun run;
  // An empty optional means that the variable does not exist, which the check of cols relies on.
  std::optional<Value> matrices, rows, cols, code;
  // Look at the variables at the second pause, before the phases run.
  run.backend.onPresent = [&](const ScreenGrid& g) {
    // rfind with position 0 matches only at the start of the row, so this tests for a prefix.
    if (std::string(g.rowText(g.cursorRow())).rfind("Press any key", 0) != 0) return;
    // Both pauses show the same words. VCODE is not yet set at the first one, which tells them
    // apart.
    if (!run.ctx.vars.has("VCODE")) return;
    auto get = [&](const char* n) -> std::optional<Value> {
      const Value* v = run.ctx.vars.find(n);
      return v ? std::optional<Value>(*v) : std::nullopt;
    };
    matrices = get("VMATRIX");
    rows = get("VROW");
    cols = get("VCOL");
    code = get("VCODE");
  };
  // The x passes the first pause. "2*3" gives 6, and "VMATRIX" is evaluated as the variable just
  // stored, so the rows are 6 too. The blank answer leaves VCOL unset, and "cd" is stored as "CD".
  run.backend.type("x2*3\rVMATRIX\r   \rcd\r");  // then the end of input cancels
  ZEPHRANOL(run.ctx);
  EXPECT_EQ(matrices, std::optional<Value>(Value{NumValue::int32(6)}));
  EXPECT_EQ(rows, std::optional<Value>(Value{NumValue::int32(6)}));
  EXPECT_EQ(cols, std::nullopt);
  EXPECT_EQ(code, std::optional<Value>(Value{std::string("CD")}));
  EXPECT_NE(run.backend.errorText().find("Cancelled at: ZEPHRANOL (12)"), std::string::npos);
}

TEST(RunSequence, FirstPromptOnRowOneAfterTheClear) {
  InScratchDirectory scratch;
  VirtualRun run;
  // The one key passes the first pause; input then ends at the matrices prompt, so the screen
  // stays as it was when that question was asked.
  run.backend.type(" ");
  ZEPHRANOL(run.ctx);
  EXPECT_EQ(run.row(0), "");
  EXPECT_EQ(run.row(1), std::string(kMatricesPrompt).substr(0, 21));
}

}  // namespace
}  // namespace zephranol
