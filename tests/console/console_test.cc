// Console output, the pause, the keyboard reader and its cancel keys.
#include "console/console.h"

#include <csignal>

#include <gtest/gtest.h>

#include "console/break_signal.h"
#include "console_fixture.h"

namespace zephranol {
namespace {

TEST(Console, PauseEchoesAPrintableKeyOnly) {
  VirtualRun run;
  run.backend.type("x\r");
  run.ctx.console.pause();
  EXPECT_EQ(run.row(1), "Press any key to continue...x");
  run.ctx.console.pause();
  EXPECT_EQ(run.row(2), "Press any key to continue...");
  EXPECT_EQ(run.backend.stream(), "\r\nPress any key to continue...x\r\nPress any key to continue...");
  EXPECT_FALSE(run.ctx.errors.endRequested());
}

TEST(Console, TypeAheadIsTakenByTheNextWaitsInOrder) {
  VirtualRun run;
  run.backend.type("ab");
  run.ctx.console.pollKeyboard();
  EXPECT_EQ(run.ctx.console.readKey(), 'a');
  EXPECT_EQ(run.ctx.console.readKey(), 'b');
}

TEST(Console, TypeAheadHoldsFortyNineKeys) {
  VirtualRun run;
  run.backend.type(std::string(49, 'k') + "xyz");
  run.ctx.console.pollKeyboard();
  for (int i = 0; i < 49; ++i) ASSERT_EQ(run.ctx.console.readKey(), 'k');
  // Typed keys that found the buffer full are lost: nothing is left.
  EXPECT_EQ(run.ctx.console.waitKey(MouseKeys::Ignored).code, key::kEndOfInput);
}

TEST(Console, PipedKeysWaitForRoomInTheTypeAhead) {
  // However often the keyboard is polled, a pipe gives no more keys than
  // the type-ahead holds; the rest are taken as it empties, none lost.
  VirtualRun run;
  run.backend.setPiped(true);
  std::string keys;
  for (int i = 0; i < 120; ++i) keys += static_cast<char>('a' + i % 26);
  run.backend.type(keys);
  for (int i = 0; i < 5; ++i) run.ctx.console.pollKeyboard();
  std::string taken;
  for (int i = 0; i < 120; ++i) {
    taken += static_cast<char>(run.ctx.console.readKey());
    if (i % 7 == 0) run.ctx.console.pollKeyboard();
  }
  EXPECT_EQ(taken, keys);
  EXPECT_EQ(run.ctx.console.waitKey(MouseKeys::Ignored).code, key::kEndOfInput);
}

TEST(Console, CancelKeyEndsTheRunWithItsReport) {
  for (const char* cancel : {"\x03", "\x1b" "c"}) {
    VirtualRun run;
    TraceScope scope(run.ctx.errors.trace(), "ZEPHRANOL", 3);
    run.backend.type(cancel);
    run.ctx.console.pause();
    EXPECT_TRUE(run.ctx.errors.endRequested());
    EXPECT_EQ(run.ctx.errors.exitStatus(), 0);
    EXPECT_EQ(run.backend.errorText(), "\r\nCancelled at: ZEPHRANOL (3)\r\n");
    EXPECT_EQ(run.row(1), "Press any key to continue...");
    EXPECT_EQ(run.ctx.console.readKey(), key::kNone);  // every later wait returns at once
  }
}

TEST(Console, CursorReportsAreNeverKeysAndPipedCtrlZIsOne) {
  const struct {
    const char* input;
    int first;
  } cases[] = {
      {"\x1b[12;1Rx", 'x'},      // a late answer to the start-up query
      {"ab\x1b[3;80R", 'a'},     // one among keys
      {"\x1a", key::kSuspend},  // without a terminal every byte is a key
  };
  for (const auto& c : cases) {
    VirtualRun run;
    run.backend.type(c.input);
    EXPECT_EQ(run.ctx.console.readKey(), c.first) << c.input;
  }
  VirtualRun run;
  run.backend.type("\x1b[12;1R");
  run.ctx.console.pause();
  EXPECT_EQ(run.backend.stream(), "\r\nPress any key to continue...");
  EXPECT_EQ(run.ctx.errors.exitStatus(), 1);  // the input ended: no key came
}

TEST(Console, BreakSignalsCancelWithTheStatusOfTheirSignal) {
  // SIGINT is the break key; SIGTERM and SIGHUP end the run as the shell
  // reports a process the signal ended. A wait and a poll both see them.
  const struct {
    int sig;
    int status;
  } cases[] = {{SIGINT, 0}, {SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
  for (const auto& c : cases) {
    for (const bool waiting : {true, false}) {
      SCOPED_TRACE(std::to_string(c.sig) + (waiting ? " at a wait" : " at a poll"));
      VirtualRun run;
      TraceScope scope(run.ctx.errors.trace(), "ZEPHRANOL", 13);
      raiseBreakSignal(c.sig);
      run.backend.type("x");
      if (waiting) {
        EXPECT_EQ(run.ctx.console.readKey(), key::kNone);
      } else {
        run.ctx.console.pollKeyboard();
      }
      EXPECT_TRUE(run.ctx.errors.endRequested());
      EXPECT_EQ(run.ctx.errors.exitStatus(), c.status);
      EXPECT_EQ(run.backend.errorText(), "\r\nCancelled at: ZEPHRANOL (13)\r\n");
    }
  }
}

TEST(Console, EndOfInputAtAWaitCancelsWithStatusOne) {
  VirtualRun run;
  TraceScope scope(run.ctx.errors.trace(), "ZEPHRANOL", 12);
  run.ctx.console.pause();
  EXPECT_TRUE(run.ctx.errors.endRequested());
  EXPECT_EQ(run.ctx.errors.exitStatus(), 1);
  EXPECT_EQ(run.backend.errorText(), "\r\nCancelled at: ZEPHRANOL (12)\r\n");
}

TEST(Console, PollingIgnoresTheEndOfInputButActsOnCancel) {
  VirtualRun ended;
  ended.ctx.console.pollKeyboard();
  ended.ctx.console.pollKeyboard();
  EXPECT_FALSE(ended.ctx.errors.endRequested());

  VirtualRun run;
  run.backend.type("\r\x03");
  run.ctx.console.pollKeyboard();
  EXPECT_TRUE(run.ctx.errors.endRequested());
  EXPECT_EQ(run.ctx.errors.exitStatus(), 0);
}

TEST(Console, OutputSwitchSkipsTheScreenButNotTheTranscript) {
  VirtualRun run;
  run.ctx.transcript.openFile(run.path("t"));
  run.ctx.transcript.setEnabled(true);
  run.ctx.console.setOutputEnabled(false);
  run.ctx.console.printLine("hidden");
  run.ctx.console.setOutputEnabled(true);
  run.ctx.console.print("shown");
  run.ctx.transcript.closeFile();
  EXPECT_EQ(run.row(0), "shown");
  EXPECT_EQ(run.backend.stream(), "shown");
  EXPECT_EQ(run.read("t.txt"), "\r\nhiddenshown\x1a");
}

std::string trimmed(std::string_view row) {
  std::string s(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(Console, AStopShowsTheScreenBeneathTheDialogAndDrawsTheDialogAfter) {
  VirtualRun run(5, 20);
  run.backend.setJobControl(true);
  Console& console = run.ctx.console;
  console.print("output");
  console.saveRegion(GridRect{1, 2, 3, 10});
  console.grid().setCursorVisible(false);
  for (int c = 2; c <= 10; ++c) console.grid().setCell(2, c, Cell{'#', kBoxColour});
  console.present();
  // While the box is up, a signal that ends the program leaves the screen
  // without it, and the cursor where the output left it.
  ASSERT_EQ(run.backend.stopView().size(), 5u);
  EXPECT_EQ(trimmed(run.backend.stopView()[2]), "");

  std::string whileStopped;
  std::string after;
  run.backend.onSuspend = [&](const ScreenGrid& view, const ScreenGrid& grid) {
    whileStopped = trimmed(view.rowText(2));
    after = trimmed(grid.rowText(2));
    EXPECT_TRUE(view.cursorVisible());
    EXPECT_EQ(view.cursorCol(), 6);
  };
  run.backend.type("\x1a" "x");  // Ctrl+Z, then a key
  EXPECT_EQ(console.readKey(), 'x');
  EXPECT_EQ(whileStopped, "");
  EXPECT_EQ(after, "  #########");

  console.restoreRegion();
  console.present();
  EXPECT_TRUE(run.backend.stopView().empty());
}

TEST(Console, AReportStartsAtColumnZeroOfTheView) {
  VirtualRun run(5, 20);
  GridRect focusAtReport{0, 0, -1, -1};
  run.backend.onError = [&](const ScreenGrid& grid) { focusAtReport = grid.focus(); };
  run.ctx.console.print("Press a key...");
  run.ctx.console.printError("\r\nreport");
  EXPECT_EQ(focusAtReport.left, 0);
  EXPECT_EQ(focusAtReport.right, 0);
  EXPECT_EQ(focusAtReport.top, run.ctx.console.grid().cursorRow());
  EXPECT_TRUE(run.ctx.console.grid().focus().empty());  // the cursor again afterwards
}

}  // namespace
}  // namespace zephranol
