// The line editor and the value form of the prompts.
#include "console/answer_prompt.h"

#include <gtest/gtest.h>

#include "console_fixture.h"

namespace zephranol {
namespace {

// Drives the prompts with scripted keys on a virtual console and checks the returned answer, the
// screen, the byte stream and the recorded errors. The keys are queued before the prompt is
// called, and once they run out the input counts as ended. The first tests read an answer as plain
// text; the later ones evaluate it and store the result in a run variable. Each case has its own
// run, so no key or variable carries over.
std::string answer(VirtualRun& run, const std::string& keys) {
  run.backend.type(keys);
  return run.ctx.prompts.readAnswer(" prompt ? ");
}

TEST(ReadAnswer, EditingKeys) {
  struct Case {
    const char* keys;
    const char* answer;
  } cases[] = {
      {"\r", ""},
      {"abc\r", "abc"},
      {"ab\x7f" "c\r", "ac"},
      {"a\b\b\r", ""},          // Backspace on an empty answer does nothing
      {"ab\x1b[Dc\r", "ac"},    // Left arrow deletes like Backspace
      {"a\tb\x1b[Z\x1b[A\r", "ab"},  // Tab, Shift+Tab, Up ignored
      {" 5 \n", " 5 "},
  };
  for (const Case& c : cases) {
    VirtualRun run;
    EXPECT_EQ(answer(run, c.keys), c.answer) << c.keys;
    EXPECT_EQ(run.ctx.prompts.lastAnswer(), c.answer);
  }
}

TEST(ReadAnswer, EscIsIgnored) {
  VirtualRun run;
  // Two calls keep the ESC apart from the b: decoded together they would be one Alt key, and the b
  // would be lost.
  run.backend.type("a\x1b");
  run.backend.type("b\r");
  EXPECT_EQ(run.ctx.prompts.readAnswer(" prompt ? "), "ab");
}

TEST(ReadAnswer, EchoAndPlacement) {
  VirtualRun run;
  EXPECT_EQ(answer(run, "ab\b\r"), "a");
  EXPECT_EQ(run.row(1), " prompt ? a");
  EXPECT_EQ(run.backend.stream(), "\r\n prompt ? ab\b");
  EXPECT_EQ(run.ctx.console.grid().cursorCol(), 11);
}

TEST(ReadAnswer, AtMost255Characters) {
  VirtualRun run;
  // The 256th x finds the answer full and is dropped, so Backspace removes the 255th and 254
  // remain. Without the limit 255 would be left.
  EXPECT_EQ(answer(run, std::string(256, 'x') + "\b\r"), std::string(254, 'x'));
}

TEST(ReadAnswer, BackspaceAtTheStartOfAWrappedRow) {
  VirtualRun run;
  answer(run, std::string(70, 'x') + "\b\r");  // prompt 10 + 70 = 80: the cursor wrapped
  EXPECT_EQ(run.row(1), " prompt ? " + std::string(69, 'x'));
  // The wrap had put the cursor at column 0 of row 2; Backspace must bring it back to the last
  // cell of row 1.
  EXPECT_EQ(run.ctx.console.grid().cursorRow(), 1);
  EXPECT_EQ(run.ctx.console.grid().cursorCol(), 79);
}

TEST(ReadAnswer, CancelKeyStopsTheEdit) {
  VirtualRun run;
  // The literal is split because c and d are hex digits and would extend the escape. What was
  // typed before the cancel is still returned.
  EXPECT_EQ(answer(run, "ab\x03" "cd\r"), "ab");
  EXPECT_TRUE(run.ctx.errors.endRequested());
  EXPECT_EQ(run.ctx.errors.exitStatus(), 0);
}

TEST(AskValue, EvaluatesIntoTheVariable) {
  struct Case {
    const char* keys;
    // No value means that a blank answer must leave the variable unassigned. 1/0 does assign: the
    // default handler answers a zero divisor with 0 and shows no dialog.
    std::optional<Value> value;
  } cases[] = {
      {"2*3\r", Value{NumValue::int32(6)}},
      {" 5\r", Value{NumValue::int32(5)}},
      {"1/0\r", Value{NumValue::int32(0)}},
      {"N1\r", Value{false}},
      {"   \r", std::nullopt},
      {"\r", std::nullopt},
  };
  for (const Case& c : cases) {
    VirtualRun run;
    run.ctx.vars.assign("N1", false);
    run.backend.type(c.keys);
    run.ctx.prompts.askValue(" number of matrices ?              ", "VMATRIX", run.ctx.vars,
                             run.ctx.nameResolver());
    const Value* v = run.ctx.vars.find("VMATRIX");
    if (c.value) {
      ASSERT_NE(v, nullptr) << c.keys;
      EXPECT_EQ(*v, *c.value) << c.keys;
    } else {
      EXPECT_EQ(v, nullptr) << c.keys;
    }
  }
}

TEST(AskValue, SyntaxErrorOffersQuitAlone) {
  VirtualRun run;
  TraceScope main(run.ctx.errors.trace(), "ZEPHRANOL", 6);
  run.backend.type("3 4\r");  // the dialog then sees the end of input: Quit
  run.ctx.prompts.askValue(" number of matrices ?              ", "VMATRIX", run.ctx.vars,
                           run.ctx.nameResolver());
  EXPECT_FALSE(run.ctx.vars.has("VMATRIX"));
  EXPECT_EQ(run.ctx.errors.exitStatus(), 1);
  EXPECT_EQ(run.backend.errorText(),
            "\r\nError BASE/1449  Syntax error: &\r\nCalled from ZEPHRANOL(6)  ");
}

TEST(AskValue, UnknownNameOffersRetry) {
  VirtualRun run;
  std::vector<std::string> dialogs;
  run.backend.onPresent = [&](const ScreenGrid& g) {
    // A hidden cursor marks a dialog. With a one-line message the box takes five rows, from row 10
    // of 25, so the message is on row 11.
    if (!g.cursorVisible()) dialogs.emplace_back(g.rowText(11));
  };
  run.backend.type("abc\rq");
  run.ctx.prompts.askValue(" number of rows ?                  ", "VROW", run.ctx.vars,
                           run.ctx.nameResolver());
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(dialogs[0].find("Error BASE/1003  Variable does not exist: ABC"), std::string::npos);
  EXPECT_FALSE(run.ctx.vars.has("VROW"));
  EXPECT_EQ(run.ctx.errors.exitStatus(), 1);
}

}  // namespace
}  // namespace zephranol
