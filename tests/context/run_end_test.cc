// The end of the run: files given up as held by another program are named
// and fail the run; the status a signal gave survives a Quit after it.
#include <csignal>

#include <gtest/gtest.h>

#include "console/break_signal.h"
#include "console/console_fixture.h"
#include "context/run_context.h"

namespace zephranol {
namespace {

using VirtualRun = VirtualRunOf<RunContext>;

RunError heldFile(const std::string& name) {
  RunError e = makeError("DBFNTX", gen::kOpen, 1001, {}, name, oscode::kSharingViolation);
  e.canRetry = e.canDefault = true;
  return e;
}

TEST(RunEnd, FilesGivenUpAsInUseAreNamedOnceAndTheRunFails) {
  VirtualRun run;
  for (const char* name : {"post.dbf", "Matr1.dbf", "post.dbf"}) {
    RunError e = heldFile(name);
    EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Default);  // no dialog
  }
  EXPECT_EQ(run.backend.errorText(), "");
  EXPECT_EQ(endRun(run.ctx), 1);
  EXPECT_EQ(run.backend.errorText(),
            "\r\npost.dbf was in use by another program (DOS Error 32)"
            "\r\nMatr1.dbf was in use by another program (DOS Error 32)");
}

TEST(RunEnd, ARunWithoutHeldFilesEndsAsItStands) {
  VirtualRun run;
  EXPECT_EQ(endRun(run.ctx), 0);
  EXPECT_EQ(run.backend.errorText(), "");
}

TEST(RunEnd, AnErrorWhileTheRunEndsIsReportedWithoutAskingAndFailsTheRun) {
  VirtualRun run;
  TraceScope scope(run.ctx.errors.trace(), "ZEPHRANOL", 13);
  run.ctx.errors.requestEnd(0);  // a cancel key
  RunError e = makeError("DBFNTX", gen::kWrite, 1011, {}, "line.dbf", 28);
  EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Break);
  EXPECT_EQ(run.backend.stream(), "");  // no dialog
  EXPECT_EQ(run.backend.errorText(),
            "\r\nError DBFNTX/1011  Write error: line.dbf (DOS Error 28)\r\nCalled from ZEPHRANOL(13)  ");
  EXPECT_EQ(endRun(run.ctx), 1);
}

TEST(RunEnd, ACancelInsideTheDialogGivesTheCancelReportThenTheQuitReport) {
  // The dialog takes its current choice, Quit, once the end is requested: a
  // cancel key leaves status 1, a signal from outside its own status.
  const struct {
    const char* name;
    int sig;
    const char* keys;
    int status;
  } cases[] = {
      {"Ctrl+C", 0, "\x03", 1},
      {"Alt+C", 0, "\x1b" "c", 1},
      {"SIGINT", SIGINT, "", 1},
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualRun run;
    TraceScope scope(run.ctx.errors.trace(), "ZEPHRANOL", 13);
    RunError e = makeError("DBFNTX", gen::kOpen, 1001, {}, "Matr3.dbf", oscode::kFileNotFound);
    e.canRetry = e.canDefault = true;
    if (c.sig != 0) raiseBreakSignal(c.sig);
    run.backend.type(c.keys);
    EXPECT_EQ(run.ctx.errors.raiseError(e), ErrorAction::Break);
    EXPECT_EQ(endRun(run.ctx), c.status);
    EXPECT_EQ(run.backend.errorText(),
              "\r\nCancelled at: ZEPHRANOL (13)\r\n"
              "\r\nError DBFNTX/1001  Open error: Matr3.dbf (DOS Error 2)"
              "\r\nCalled from ZEPHRANOL(13)  ");
  }
}

}  // namespace
}  // namespace zephranol
