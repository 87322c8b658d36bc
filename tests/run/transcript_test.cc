// Transcript files: exact bytes, names, the switch, and the create error.
#include "run/transcript.h"

#include <gtest/gtest.h>

#include "console_fixture.h"

namespace zephranol {
namespace {

TEST(Transcript, BytesOfThreeLines) {
  VirtualRun run;
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("hist2.txt"));
  run.ctx.console.printLine("a");
  run.ctx.console.printLine("");
  run.ctx.console.printLine("b");
  run.ctx.transcript.closeFile();
  // printLine puts the line break before its text, so the bytes are CR LF "a", a bare CR LF for
  // the empty line, then CR LF "b", with no break at the end. closeFile adds the final 0x1A.
  EXPECT_EQ(run.read("hist2.txt"), std::string("\r\na\r\n\r\nb\x1a"));
}

TEST(Transcript, SwitchOffWritesNothingAndSecondOpenClosesTheFirst) {
  VirtualRun run;
  // The file is opened while the switch is still off, so the switch decides what is recorded, not
  // whether a file can be open.
  run.ctx.transcript.openFile(run.path("one"));
  run.ctx.console.printLine("before the switch");
  run.ctx.transcript.setEnabled(true);
  run.ctx.console.printLine("x");
  run.ctx.transcript.openFile(run.path("two.txt"));
  run.ctx.console.print("y");
  run.ctx.transcript.closeFile();
  run.ctx.transcript.closeFile();  // nothing open: nothing happens
  EXPECT_EQ(run.read("one.txt"), "\r\nx\x1a");
  // print adds no line break, unlike printLine. The single 0x1A also shows that the second
  // closeFile wrote nothing.
  EXPECT_EQ(run.read("two.txt"), "y\x1a");
}

TEST(Transcript, OnceTheRunIsEndingOpeningOnlyClosesTheOpenFile) {
  VirtualRun run;
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("arcvals1.txt"));
  run.ctx.console.printLine("x");
  // Must come before the second open: that open still ends the first file with its 0x1A, but
  // creates no new one.
  run.ctx.errors.requestEnd(0);
  run.ctx.transcript.openFile(run.path("arcvals2.txt"));
  EXPECT_EQ(run.read("arcvals1.txt"), "\r\nx\x1a");
  EXPECT_FALSE(std::filesystem::exists(run.path("arcvals2.txt")));
  EXPECT_FALSE(run.ctx.transcript.hasFile());
}

TEST(Transcript, NamesWithoutExtensionGetTxt) {
  EXPECT_EQ(transcriptFileName("arcvals1"), "arcvals1.txt");
  EXPECT_EQ(transcriptFileName("hist2.txt"), "hist2.txt");
  // The dot in a directory name does not count as an extension.
  EXPECT_EQ(transcriptFileName("dir.d/report"), "dir.d/report.txt");
}

TEST(Transcript, CreateErrorRetryThenDefault) {
  VirtualRun run;
  std::vector<RunError> seen;
  int answers = 0;
  run.ctx.errors.installHandler([&](RunError& e) -> Value {
    seen.push_back(e);
    return ++answers == 1;  // Retry once, then Default
  });
  // One fault for the first attempt and one for the retry, so the handler is asked twice and its
  // second answer, false, gives up the file.
  run.files.failOpens = 2;
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("arcvals1"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(formatErrorMessage(seen[0]), "Error TERM/2013  Create error: " + run.path("arcvals1.txt"));
  EXPECT_EQ(seen[0].genCode, 20u);
  // The injected EACCES is reported as DOS code 5.
  EXPECT_EQ(seen[0].osCode, 5u);
  EXPECT_TRUE(seen[0].canRetry && seen[0].canDefault);
  EXPECT_FALSE(run.ctx.transcript.hasFile());
  EXPECT_TRUE(run.ctx.transcript.enabled());
  run.ctx.console.printLine("screen only");
  // The break comes first, so from start row 0 the text lands on row 1.
  EXPECT_EQ(run.row(1), "screen only");
}

TEST(Transcript, CreateErrorRetrySucceeds) {
  VirtualRun run;
  run.ctx.errors.installHandler([](RunError&) -> Value { return true; });
  run.files.failOpens = 1;
  run.ctx.transcript.openFile(run.path("hist2.txt"));
  EXPECT_TRUE(run.ctx.transcript.hasFile());
}

}  // namespace
}  // namespace zephranol
