// Transcript files: exact bytes, names, the switch, and the create and
// write errors.
#include "console/transcript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace zephranol {
namespace {

// printLine puts the line break in front of its text, so the file begins with CR LF and the empty
// line adds just one more pair: "a", "" and "b" give CRLF a CRLF CRLF b. closeFile then adds the
// end byte 0x1A.
TEST(Transcript, BytesOfThreeLines) {
  VirtualRun run;
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("hist2.txt"));
  run.ctx.console.printLine("a");
  run.ctx.console.printLine("");
  run.ctx.console.printLine("b");
  run.ctx.transcript.closeFile();
  EXPECT_EQ(run.read("hist2.txt"), std::string("\r\na\r\n\r\nb\x1a"));
}

// A file can be opened while the switch is off: one.txt exists from the start but takes bytes only
// once setEnabled(true) is called. The second openFile ends the first file with its 0x1A, and
// print, unlike printLine, adds no line break, so two.txt holds just "y" and the end byte.
TEST(Transcript, SwitchOffWritesNothingAndSecondOpenClosesTheFirst) {
  VirtualRun run;
  run.ctx.transcript.openFile(run.path("one"));
  run.ctx.console.printLine("before the switch");
  run.ctx.transcript.setEnabled(true);
  run.ctx.console.printLine("x");
  run.ctx.transcript.openFile(run.path("two.txt"));
  run.ctx.console.print("y");
  run.ctx.transcript.closeFile();
  run.ctx.transcript.closeFile();  // nothing open: nothing happens
  EXPECT_EQ(run.read("one.txt"), "\r\nx\x1a");
  EXPECT_EQ(run.read("two.txt"), "y\x1a");
}

// After requestEnd, openFile still finishes the open file, end byte included, but returns without
// creating the new one.
TEST(Transcript, OnceTheRunIsEndingOpeningOnlyClosesTheOpenFile) {
  VirtualRun run;
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("arcvals1.txt"));
  run.ctx.console.printLine("x");
  run.ctx.errors.requestEnd(0);
  run.ctx.transcript.openFile(run.path("arcvals2.txt"));
  EXPECT_EQ(run.read("arcvals1.txt"), "\r\nx\x1a");
  EXPECT_FALSE(std::filesystem::exists(run.path("arcvals2.txt")));
  EXPECT_FALSE(run.ctx.transcript.hasFile());
}

// A dot counts as the start of an extension only in the last part of the path, so "dir.d/report"
// still gets ".txt".
TEST(Transcript, NamesWithoutExtensionGetTxt) {
  EXPECT_EQ(transcriptFileName("arcvals1"), "arcvals1.txt");
  EXPECT_EQ(transcriptFileName("hist2.txt"), "hist2.txt");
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
  // Two failures use up the first attempt and the one Retry, so the second error meets the Default
  // answer.
  run.files.failOpens = 2;
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("arcvals1"));
  // An ASSERT, because the lines below index seen[0] and would read past the end of an empty
  // vector.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(formatErrorMessage(seen[0]), "Error TERM/2013  Create error: " + run.path("arcvals1.txt"));
  EXPECT_EQ(seen[0].genCode, 20u);
  EXPECT_EQ(seen[0].osCode, 5u);
  EXPECT_TRUE(seen[0].canRetry && seen[0].canDefault);
  EXPECT_FALSE(run.ctx.transcript.hasFile());
  // Default gives up this file but leaves the switch on, so a later openFile can record again.
  EXPECT_TRUE(run.ctx.transcript.enabled());
  run.ctx.console.printLine("screen only");
  EXPECT_EQ(run.row(1), "screen only");
}

TEST(Transcript, CreateErrorRetrySucceeds) {
  VirtualRun run;
  run.ctx.errors.installHandler([](RunError&) -> Value { return true; });
  run.files.failOpens = 1;
  run.ctx.transcript.openFile(run.path("hist2.txt"));
  EXPECT_TRUE(run.ctx.transcript.hasFile());
}

// What the user answers to a write error: Retry, Default, or Quit (the end
// of the run requested in the dialog).
enum class Answer { Retry, Default, Quit };

// The whole file is 7 bytes. When 3 of them ("\r\na") go out before the failure, a Retry must go
// on with the fourth byte: starting over would repeat the "a" line, and dropping the buffer would
// lose the "b" line. Default and Quit leave those 3 bytes without an end byte.
TEST(Transcript, WriteErrorsAreRaisedAndAnsweredWithoutLosingOrRepeatingBytes) {
  const std::string whole = "\r\na\r\nb\x1a";
  const struct {
    const char* name;
    int failures;
    std::size_t writtenBeforeFailure;
    std::vector<Answer> answers;
    std::string file;
  } cases[] = {
      {"retry after a partial write", 1, 3, {Answer::Retry}, whole},
      {"retry twice", 2, 0, {Answer::Retry, Answer::Retry}, whole},
      {"default keeps what was written", 1, 3, {Answer::Default}, "\r\na"},
      {"quit gives the file up", 1, 3, {Answer::Quit}, "\r\na"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualRun run;
    std::vector<RunError> seen;
    run.ctx.errors.installHandler([&](RunError& e) -> Value {
      seen.push_back(e);
      // at() throws if more errors are raised than the case has answers for.
      const Answer a = c.answers.at(seen.size() - 1);
      // Quit returns false just as Default does; the requested end is what sets it apart.
      if (a == Answer::Quit) run.ctx.errors.requestEnd(1);
      return a == Answer::Retry;
    });
    run.ctx.transcript.setEnabled(true);
    run.ctx.transcript.openFile(run.path("arcvals1.txt"));
    run.ctx.console.printLine("a");
    run.ctx.console.printLine("b");
    // Set after the printing: both lines are still buffered here, so the failure strikes inside
    // closeFile.
    run.files.failAppends = c.failures;
    run.files.appendedBeforeFailure = c.writtenBeforeFailure;
    run.ctx.transcript.closeFile();
    run.ctx.transcript.closeFile();  // a file given up is not raised about again
    ASSERT_EQ(seen.size(), c.answers.size());
    EXPECT_EQ(formatErrorMessage(seen[0]), "Error TERM/2014  Write error: " + run.path("arcvals1.txt"));
    EXPECT_EQ(seen[0].genCode, 24u);
    EXPECT_EQ(seen[0].osCode, 28u);
    EXPECT_TRUE(seen[0].canRetry && seen[0].canDefault);
    // The count of tries carries over from one Retry to the next, 1 at the first error and 2 at
    // the second.
    EXPECT_EQ(seen.back().tries, seen.size());
    EXPECT_EQ(run.read("arcvals1.txt"), c.file);
    EXPECT_FALSE(run.ctx.transcript.hasFile());
  }
}

// 1000 lines of 102 bytes overflow the buffer, so the error comes up inside printLine and not at
// the close. The bytes still buffered at the Default must be dropped, or they would turn up at the
// head of the next file.
TEST(Transcript, AfterDefaultTheLinesGoToTheScreenOnlyAndTheNextFileIsWhole) {
  VirtualRun run;
  run.ctx.errors.installHandler([](RunError&) -> Value { return false; });
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("hist2.txt"));
  const std::string line(100, 'x');
  run.files.failAppends = 1;
  for (int i = 0; i < 1000; ++i) run.ctx.console.printLine(line);  // past one buffer
  EXPECT_FALSE(run.ctx.transcript.hasFile());
  EXPECT_EQ(run.read("hist2.txt"), "");
  run.ctx.console.printLine("screen only");
  // The screen has scrolled by now, so the newest line stands in row 24.
  EXPECT_EQ(run.row(24), "screen only");
  run.ctx.transcript.openFile(run.path("arcvals1.txt"));
  run.ctx.console.printLine("next");
  run.ctx.transcript.closeFile();
  EXPECT_EQ(run.read("arcvals1.txt"), "\r\nnext\x1a");
}

TEST(Transcript, WhatTheDialogWritesIsNotPartOfTheFile) {
  // The line form of the dialog is console output; it concerns the file and
  // reaches the screen only.
  VirtualRun run;
  // The handler runs in the middle of a printLine, with the switch on and a file open, so its own
  // print would land among the buffered lines if it were recorded.
  run.ctx.errors.installHandler([&](RunError&) -> Value {
    run.ctx.console.print("Error TERM/2014 (Quit, Retry, Default) r");
    return true;
  });
  run.ctx.transcript.setEnabled(true);
  run.ctx.transcript.openFile(run.path("arcvals2.txt"));
  std::string expected;
  const std::string line(100, 'y');
  run.files.failAppends = 1;
  // 1000 bytes are nine lines of 102 and 82 bytes of the tenth, so the Retry has to resume inside
  // a line.
  run.files.appendedBeforeFailure = 1000;
  for (int i = 0; i < 1000; ++i) {
    run.ctx.console.printLine(line);
    expected += "\r\n" + line;
  }
  run.ctx.transcript.closeFile();
  EXPECT_EQ(run.read("arcvals2.txt"), expected + "\x1a");
}

TEST(Transcript, AReportNoLongerUnderItsNameIsAWriteErrorWhenClosed) {
  // Removed, or another file put in its place, while it was written: the
  // close raises the write error with the code of a missing file. Retry
  // looks again (the file was put back); Default gives the report up,
  // named at the end of the run; Quit ends the run.
  namespace fs = std::filesystem;
  const struct {
    const char* change;
    int defaults;  // Defaults answered before Retry
    bool putBack;  // the file is back under its name before the Retry
    bool lost;
  } cases[] = {
      {"removed", 1, false, true},
      {"replaced", 1, false, true},
      {"moved away and back", 0, true, false},
  };
  for (const auto& c : cases) {
    VirtualRun run;
    std::vector<RunError> seen;
    const std::string name = run.path("arcvals1.txt");
    const std::string aside = run.path("aside.txt");
    run.ctx.errors.installHandler([&](RunError& e) -> Value {
      seen.push_back(e);
      if (c.putBack) {
        // The rename comes before the Retry answer, so the file is under its name again when the
        // close looks a second time.
        fs::rename(aside, name);
        return true;
      }
      return false;
    });
    run.ctx.transcript.setEnabled(true);
    run.ctx.transcript.openFile(name);
    run.ctx.console.printLine("a");
    if (std::string(c.change) == "removed") {
      fs::remove(name);
    } else {
      fs::rename(name, aside);
      // A file now exists under the name but is not the one being written, so a check for mere
      // existence would miss this case. The temporary stream closes at the end of the statement,
      // before closeFile looks.
      if (std::string(c.change) == "replaced") std::ofstream(name) << "another";
    }
    run.ctx.transcript.closeFile();
    ASSERT_EQ(seen.size(), 1u) << c.change;
    EXPECT_EQ(formatErrorMessage(seen[0]), "Error TERM/2014  Write error: " + name);
    EXPECT_EQ(seen[0].osCode, 2u);
    EXPECT_TRUE(seen[0].canRetry && seen[0].canDefault);
    EXPECT_FALSE(run.ctx.transcript.hasFile());
    // A report is listed as lost only when it was given up; one saved by a Retry leaves the list
    // empty.
    EXPECT_EQ(run.ctx.errors.filesLost(),
              c.lost ? std::vector<std::string>{name} : std::vector<std::string>{})
        << c.change;
    if (c.putBack) {
      // The Retry completes the close without writing the line or the end byte twice.
      EXPECT_EQ(run.read("arcvals1.txt"), std::string("\r\na\x1a"));
    }
  }
}

}  // namespace
}  // namespace zephranol
