// The error dialog: geometry, drawing, keys, the line form, and the default
// handler's answers and Quit report.
#include "console/choice_dialog.h"

#include <gtest/gtest.h>

#include "console/error_handler.h"
#include "console_fixture.h"

namespace zephranol {
namespace {

RunError missingMatrix() {
  RunError e = makeError("DBFNTX", gen::kOpen, 1001, "", "Matr3.dbf", 2);
  e.canRetry = e.canDefault = true;
  return e;
}

TEST(ChoiceDialog, WorkedExampleGeometry) {
  const DialogLayout l = layoutChoiceDialog(
      "Error DBFNTX/1001  Open error: Matr3.dbf\n(DOS Error 2)", {"Quit", "Retry", "Default"}, 25,
      80);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.choicesWidth, 28);
  EXPECT_EQ(l.width, 40);
  EXPECT_EQ(l.top, 9);
  EXPECT_EQ(l.bottom, 14);
  EXPECT_EQ(l.left, 18);
  EXPECT_EQ(l.right, 61);
  EXPECT_EQ(l.choiceColumns, (std::vector<int>{27, 35, 44}));
}

TEST(ChoiceDialog, WorkedExampleOnTheScreen) {
  VirtualRun run;
  run.ctx.console.print("underneath");
  run.backend.type("\x1b");  // Esc: the dialog returns 0
  const int chosen = choiceDialog(run.ctx.console, run.ctx.errors,
                                  "Error DBFNTX/1001  Open error: Matr3.dbf\n(DOS Error 2)",
                                  {"Quit", "Retry", "Default"});
  EXPECT_EQ(chosen, 0);
  // Restored afterwards.
  EXPECT_EQ(run.row(0), "underneath");
  EXPECT_EQ(run.row(9), "");
  EXPECT_EQ(run.ctx.console.grid().cursorCol(), 10);
  EXPECT_TRUE(run.ctx.console.grid().cursorVisible());
}

TEST(ChoiceDialog, DrawnCells) {
  VirtualRun run;
  std::vector<std::string> rows;
  Cell corner, quit, retry;
  bool cursorHidden = false;
  int presents = 0;
  run.backend.onPresent = [&](const ScreenGrid& g) {
    if (++presents != 2) return;  // the wait after the Tab
    for (int r = 0; r < g.rows(); ++r) rows.emplace_back(g.rowText(r));
    corner = g.cell(9, 18);
    quit = g.cell(13, 27);
    retry = g.cell(13, 35);
    cursorHidden = !g.cursorVisible();
  };
  run.backend.type("\t");
  EXPECT_EQ(choiceDialog(run.ctx.console, run.ctx.errors,
                         "Error DBFNTX/1001  Open error: Matr3.dbf\n(DOS Error 2)",
                         {"Quit", "Retry", "Default"}),
            1);  // then the end of input: Quit
  ASSERT_EQ(rows.size(), 25u);
  const auto boxRow = [](char left, char fill, char right) {
    std::string row(1, left);
    row.append(42, fill);
    row += right;
    return row;
  };
  EXPECT_EQ(rows[9].substr(18, 44), boxRow('\xDA', '\xC4', '\xBF'));
  EXPECT_EQ(rows[10].substr(18, 44), "\xB3 Error DBFNTX/1001  Open error: Matr3.dbf \xB3");
  EXPECT_EQ(rows[11].substr(34, 13), "(DOS Error 2)");
  EXPECT_EQ(rows[12].substr(18, 44), boxRow('\xB3', ' ', '\xB3'));
  EXPECT_EQ(rows[13].substr(27, 26), " Quit    Retry    Default ");
  EXPECT_EQ(rows[14].substr(18, 44), boxRow('\xC0', '\xC4', '\xD9'));
  EXPECT_EQ(rows[15], std::string(80, ' '));
  EXPECT_EQ(corner, (Cell{0xDA, kBoxColour}));
  EXPECT_EQ(quit.attr, kBoxColour);
  EXPECT_EQ(retry.attr, kChoiceColour);  // Tab moved the highlight
  EXPECT_TRUE(cursorHidden);
}

struct ChoiceCase {
  const char* keys;
  int chosen;
};

TEST(ChoiceDialog, Keys) {
  const ChoiceCase cases[] = {
      {"\r", 1},            // Enter: the current choice
      {" ", 1},             // Space too
      {"r", 2},             // first letter, either case
      {"D", 3},
      {"x\r", 1},           // a key that starts no choice does nothing
      {"\t\t\t\r", 1},      // Tab wraps after the last
      {"\x1b[D\r", 3},      // Left from the first goes to the last
      {"\x1b[Z\x1b[Z\r", 2},  // Shift+Tab
      {"\x1b[C\r", 2},      // Right
      {"\x1b", 0},          // Esc
      {"\x1b[<0;37;14M", 2},  // a left press on Retry's text
      {"\x1b[<0;36;14M\r", 1},  // a press on its leading space does nothing
      {"", 1},              // end of input: Quit
  };
  for (const ChoiceCase& c : cases) {
    VirtualRun run;
    run.backend.type(c.keys);
    EXPECT_EQ(choiceDialog(run.ctx.console, run.ctx.errors,
                           "Error DBFNTX/1001  Open error: Matr3.dbf\n(DOS Error 2)",
                           {"Quit", "Retry", "Default"}),
              c.chosen)
        << c.keys;
  }
}

TEST(ChoiceDialog, MessageLines) {
  // Breaks at the last space not beyond the preferred width.
  EXPECT_EQ(dialogLines("aaa bbb ccc", 5, 8), (std::vector<std::string>{"aaa", "bbb", "ccc"}));
  // No space before the preferred width: the first space beyond it.
  EXPECT_EQ(dialogLines("aaaaaaa bb", 5, 8), (std::vector<std::string>{"aaaaaaa", "bb"}));
  // No space at all: cut before the character that makes it too long.
  EXPECT_EQ(dialogLines("aaaaaaaaaaa", 5, 8), (std::vector<std::string>{"aaaaaaaa", "aaa"}));
  // Semicolons and line breaks end lines.
  EXPECT_EQ(dialogLines("a;b\nc", 5, 8), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ChoiceDialog, SingleShortLineGrows) {
  const DialogLayout l = layoutChoiceDialog("Error BASE/1449  Syntax error: &", {"Quit"}, 40, 80);
  EXPECT_EQ(l.width, 36);
  EXPECT_EQ(l.top, 17);
  EXPECT_EQ(l.left, 20);
  EXPECT_EQ(l.choiceColumns, (std::vector<int>{37}));
}

TEST(ChoiceDialog, LineFormOnAByteStream) {
  VirtualRun run(25, 80, true);
  run.backend.type("zr");
  EXPECT_EQ(choiceDialog(run.ctx.console, run.ctx.errors, "Error SDF/1001  Open error: histcite.net\n(DOS Error 2)",
                         {"Quit", "Retry", "Default"}),
            2);
  EXPECT_EQ(run.backend.stream(),
            "Error SDF/1001  Open error: histcite.net\r\n(DOS Error 2) (Quit, Retry, Default) r");
}

TEST(DefaultErrorHandler, EscShowsTheDialogAgainAndRetryDefaultAnswer) {
  VirtualRun run;
  for (const char* key : {"\x1b", "r", "\x1b", "d"}) run.backend.type(key);
  RunError e = missingMatrix();
  EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Retry);
  EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Default);
  EXPECT_FALSE(run.ctx.errors.endRequested());
}

TEST(DefaultErrorHandler, EnterTypedAheadChoosesQuit) {
  VirtualRun run;
  TraceScope main(run.ctx.errors.trace(), "ZEPHRANOL", 13);
  TraceScope op(run.ctx.errors.trace(), "OPENTABLE");
  run.backend.type("\r");
  // Typed while a phase runs: its polling moves the key into the buffer.
  for (int i = 0; i < ErrorChannel::kPollStride; ++i) run.ctx.errors.pollCancel();
  RunError e = missingMatrix();
  EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Break);
  EXPECT_EQ(run.ctx.errors.exitStatus(), 1);
  EXPECT_EQ(run.backend.errorText(),
            "\r\nError DBFNTX/1001  Open error: Matr3.dbf (DOS Error 2)"
            "\r\nCalled from OPENTABLE(0)  \r\nCalled from ZEPHRANOL(13)  ");
}

TEST(DefaultErrorHandler, ACancelInTheDialogReportsOnceTheBoxIsGone) {
  // Ctrl+C with Quit current, and with Retry current (after a Tab): the
  // cancel report, then with Quit the Quit report, each written only when
  // the screen is back as it was under the box.
  const std::string cancel = "\r\nCancelled at: OPENTABLE (0)\r\nZEPHRANOL (13)\r\n";
  const std::string quit =
      "\r\nError DBFNTX/1001  Open error: Matr3.dbf (DOS Error 2)"
      "\r\nCalled from OPENTABLE(0)  \r\nCalled from ZEPHRANOL(13)  ";
  const struct {
    const char* keys;
    std::string report;
    int status;
  } cases[] = {{"\x03", cancel + quit, 1}, {"\t\x03", cancel, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    VirtualRun run;
    TraceScope main(run.ctx.errors.trace(), "ZEPHRANOL", 13);
    TraceScope op(run.ctx.errors.trace(), "OPENTABLE");
    run.ctx.console.print("Press any key to continue...");
    int reports = 0;
    run.backend.onError = [&](const ScreenGrid& g) {
      ++reports;
      EXPECT_TRUE(g.cursorVisible());
      EXPECT_EQ(g.cursorRow(), 0);
      EXPECT_EQ(g.cursorCol(), 28);
      for (int r = 0; r < g.rows(); ++r) EXPECT_EQ(g.cell(r, 30).attr, kStandardColour) << r;
    };
    run.backend.type(c.keys);
    RunError e = missingMatrix();
    EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Break);
    EXPECT_EQ(run.backend.errorText(), c.report);
    EXPECT_EQ(reports, c.status == 1 ? 2 : 1);
    EXPECT_EQ(run.ctx.errors.exitStatus(), c.status);
  }
}

TEST(DefaultErrorHandler, AnswersGivenBeforehandShowTheDialogAsTheirKeyWould) {
  // Each answer, on a stream and on a screen, gives what its key typed at
  // the dialog gives: the same bytes, the same choice; a dialog without
  // Default is quit rather than waiting. Keys typed ahead stay for later.
  RunError syntax = makeError("BASE", gen::kSyntax, 1449, "&");
  const struct {
    DialogAnswer answer;
    RunError error;
    const char* key;
    ErrorAction action;
  } cases[] = {
      {DialogAnswer::Default, missingMatrix(), "d", ErrorAction::Default},
      {DialogAnswer::Quit, missingMatrix(), "q", ErrorAction::Break},
      {DialogAnswer::Default, syntax, "q", ErrorAction::Break},
  };
  for (bool stream : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (stream ? " stream" : " screen"));
      VirtualRun typed(25, 80, stream);
      VirtualRun given(25, 80, stream);
      installDefaultErrorHandler(given.ctx.errors, given.ctx.console, c.answer);
      typed.backend.type(c.key);
      given.backend.type("x");
      RunError typedError = c.error;
      RunError givenError = c.error;
      std::vector<std::string> shown;
      given.backend.onPresent = [&](const ScreenGrid& g) { shown.emplace_back(g.rowText(13)); };
      EXPECT_EQ(typed.ctx.errors.raiseError(typedError), c.action);
      EXPECT_EQ(given.ctx.errors.raiseError(givenError), c.action);
      EXPECT_EQ(given.backend.stream(), typed.backend.stream());
      EXPECT_EQ(given.backend.errorText(), typed.backend.errorText());
      EXPECT_EQ(given.ctx.errors.exitStatus(), typed.ctx.errors.exitStatus());
      if (!stream) {
        ASSERT_FALSE(shown.empty());  // the box reached the display
        EXPECT_NE(shown.front().find("Quit"), std::string::npos);
      }
      if (c.action == ErrorAction::Default) {
        EXPECT_EQ(given.ctx.console.readKey(), 'x');
      }
    }
  }
}

TEST(DefaultErrorHandler, SilentCases) {
  VirtualRun run;
  RunError zero = makeError("BASE", gen::kZeroDivisor, 1340, "/");
  EXPECT_EQ(run.ctx.errors.raiseErrorForValue(zero), std::optional<Value>(Value{NumValue::int32(0)}));
  RunError inUse = makeError("DBFNTX", gen::kOpen, 1001, "", "Matr1.dbf", 32);
  inUse.canDefault = true;
  EXPECT_EQ(run.ctx.errors.raiseError(inUse), ErrorAction::Default);
  EXPECT_EQ(run.backend.presents(), 0);  // no dialog was shown
}

}  // namespace
}  // namespace zephranol
