// The arc reports: arcvals1.txt and arcvals2.txt from the transition table.
#include "network/arc_reports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "network/transition_table.h"
#include "network_test_support.h"

namespace zephranol::networktest {
namespace {

// Runs the build, revise and report phases on small value tables and compares the report files
// byte for byte with expected lines. Each test makes a ScratchDir and a TestRun first, as
// runNetworkPhases works on bare file names and the checks read errors and screen text from the
// run. An expected file is a header, which follows the network's lines, and a body, which follows
// the value table.
const Matrix kWorkedExample = {{0, 1, 10}, {1, 0, 2}, {10, 2, 0}};
const std::vector<std::string> kNetwork = {"*Vertices 3", "1 \"A\"   ", "*Arcs", "1 3"};
const std::vector<std::string> kHeader = {"*Vertices 3", "1 \"A\"", "*Arcs"};

// One line for each ordered pair, the diagonal included: 3 x 3 = 9. The 10 from 3 to 1 is more
// than the 2 + 1 = 3 by way of node 2, and comes out negative and dotted; the 10 from 1 to 3 stays
// as it is.
const std::vector<std::string> kAllTransitions = {
    "1     1     0.00000000 c Green",  "1     2     1.00000000 c Green",
    "1     3     10.00000000 c Green", "2     1     1.00000000 c Green",
    "2     2     0.00000000 c Green",  "2     3     2.00000000 c Green",
    "3     1     -10.00000000 p Dots c Red",
    "3     2     2.00000000 c Green",  "3     3     0.00000000 c Green"};
// The route 3, 2, 1 and then the direct step it replaces. The uneven spacing is part of the
// compared bytes.
const std::vector<std::string> kRevisedPaths = {
    "3     2 2.00000000 c Green", "2 1     1.00000000 c Red", "3     1     -10.00000000"};

// Takes the header by value, so that kHeader stays unchanged for the next call. The empty string
// at the end is a report's last line, there even when the body is empty.
std::vector<std::string> report(std::vector<std::string> header,
                                const std::vector<std::string>& body) {
  header.insert(header.end(), body.begin(), body.end());
  header.push_back("");
  return header;
}

void runNetworkPhases(TestRun& run, const Matrix& m, const std::vector<std::string>& network) {
  run.writeValueTable("post.dbf", m);
  writeBytes("histcite.net", networkText(network));
  buildTransitionTable(run.ctx);
  reviseTransitions(run.ctx);
  writeArcReports(run.ctx);
}

TEST(ArcReports, WorkedExample) {
  ScratchDir dir;
  TestRun run;
  runNetworkPhases(run, kWorkedExample, kNetwork);
  EXPECT_TRUE(run.raised.empty());
  EXPECT_EQ(readBytes("arcvals1.txt"), transcriptBytes(report(kHeader, kAllTransitions)));
  EXPECT_EQ(readBytes("arcvals2.txt"), transcriptBytes(report(kHeader, kRevisedPaths)));
  EXPECT_FALSE(run.ctx.transcript.hasFile());
  EXPECT_NE(run.screenStream().find("3     1     -10.00000000"), std::string::npos);
}

TEST(ArcReports, HeaderEndsAtTheFirstLineHoldingArc) {
  struct HeaderCase {
    std::vector<std::string> network;
    std::vector<std::string> header;
  };
  // A line such as "*Arc list" is enough to end the header here, so the "*Arcs" after it is not
  // copied.
  const HeaderCase cases[] = {
      {{"*Vertices 2", "1 2"}, {"*Vertices 2", "1 2", ""}},  // none: all lines, then empty
      {{"*Arcs", "1 2"}, {"*Arcs"}},
      {{"*Vertices 2", "*Arc list", "*Arcs", "1 2"}, {"*Vertices 2", "*Arc list"}},
      // In any capitals, as network tools write the headers.
      {{"*vertices 2", "*arcs", "1 2"}, {"*vertices 2", "*arcs"}},
      {{"*VERTICES 2", "*ARCS", "1 2"}, {"*VERTICES 2", "*ARCS"}},
      {{"*Vertices 2", "*arc list", "*Arcs", "1 2"}, {"*Vertices 2", "*arc list"}},
  };
  for (const HeaderCase& c : cases) {
    ScratchDir dir;
    TestRun run;
    runNetworkPhases(run, {{0, 1}, {1, 0}}, c.network);
    const std::vector<std::string> body = {"1     1     0.00000000 c Green",
                                           "1     2     1.00000000 c Green",
                                           "2     1     1.00000000 c Green",
                                           "2     2     0.00000000 c Green"};
    EXPECT_EQ(readBytes("arcvals1.txt"), transcriptBytes(report(c.header, body)));
    // With two nodes there is no third to go through, so no step is replaced and the body is
    // empty.
    EXPECT_EQ(readBytes("arcvals2.txt"), transcriptBytes(report(c.header, {})));
  }
}

TEST(ArcReports, ReportThatCannotBeCreatedGoesToTheScreenOnly) {
  ScratchDir dir;
  TestRun run;
  // A folder of the same name makes creating the file fail.
  std::filesystem::create_directory("arcvals1.txt");
  runNetworkPhases(run, kWorkedExample, kNetwork);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error TERM/2013  Create error: arcvals1.txt");
  // Only arcvals1.txt has this line, so finding it shows that the lines of the failed report still
  // reached the screen.
  EXPECT_NE(run.screenStream().find("1     3     10.00000000 c Green"), std::string::npos);
  EXPECT_EQ(readBytes("arcvals2.txt"), transcriptBytes(report(kHeader, kRevisedPaths)));
}

}  // namespace
}  // namespace zephranol::networktest
