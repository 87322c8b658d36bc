// The reports that end a run early, and the unrecoverable end itself.
#include "console/run_reports.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "console_fixture.h"

namespace zephranol {
namespace {

// Calls are pushed outermost first, while the reports list them innermost first, so OPENTABLE
// comes before ZEPHRANOL in each expected text.
CallTrace sampleTrace() {
  CallTrace t;
  t.push("ZEPHRANOL", 13);
  t.push("OPENTABLE", 0);
  return t;
}

// The layouts differ on purpose in the expected strings: the quit lines each begin with CR LF and
// end in two spaces, the unrecoverable report separates its trace lines by LF alone, and the log
// entry uses LF throughout and closes with 72 dashes.
TEST(RunReports, Texts) {
  const CallTrace t = sampleTrace();
  EXPECT_EQ(quitTraceLines(t), "\r\nCalled from OPENTABLE(0)  \r\nCalled from ZEPHRANOL(13)  ");
  EXPECT_EQ(cancelReport(t), "\r\nCancelled at: OPENTABLE (0)\r\nZEPHRANOL (13)\r\n");
  EXPECT_EQ(unrecoverableReport(9003, "Too many recursive error handler calls", t),
            "\r\nUnrecoverable error 9003: Too many recursive error handler calls\r\n"
            "Called from OPENTABLE(0)\nCalled from ZEPHRANOL(13)\n");
  EXPECT_EQ(unrecoverableLogEntry("/bin/zephranol", "2024.01.02 03:04:05", 9001,
                                  "Error recovery failure", t),
            "Application Internal Error - /bin/zephranol\n"
            "Terminated at: 2024.01.02 03:04:05\n"
            "Unrecoverable error 9001: Error recovery failure\n"
            "Called from OPENTABLE(0)\nCalled from ZEPHRANOL(13)\n" +
                std::string(72, '-') + "\n");
}

TEST(RunReportsDeathTest, UnrecoverableEndsWithStatusOneAndALogEntry) {
  VirtualRun run;
  const std::string dir = run.dir.path().string();
  // The block runs in a child process, so its change of directory and its exit leave the test
  // itself untouched. The status 2 for a failed chdir cannot pass for the expected 1.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(2);
        TraceScope main(run.ctx.errors.trace(), "ZEPHRANOL", 13);
        run.ctx.errors.installHandler([](RunError&) -> Value { return true; });
        RunError e = makeError("BASE", gen::kSyntax, 1449, "&");  // Retry not allowed
        run.ctx.errors.raiseError(e);
      },
      testing::ExitedWithCode(1), "");
  // Written by the child into the run's directory, read here by the parent.
  const std::string log = run.read("rt_out.log");
  EXPECT_NE(log.find("Unrecoverable error 9001: Error recovery failure\nCalled from ZEPHRANOL(13)\n"),
            std::string::npos)
      << log;
  // Searching backwards from position 0 can match only there, so this checks how the log begins.
  EXPECT_EQ(log.rfind("Application Internal Error - ", 0), 0u);
}

}  // namespace
}  // namespace zephranol
