// The arc weighting phase: hist2.txt from histcite.net and the value table.
#include "network/arc_weighting.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "network_test_support.h"

namespace zephranol::networktest {
namespace {

// Weights the arcs of small networks and compares hist2.txt byte for byte with the lines expected.
// The direction picks the value table, post.dbf for D and ante.dbf for C or CD; tests that set
// none get post.dbf. Lines up to the arcs line are copied, and each arc after it gains the value
// found at its two node numbers. The failure tests check which error is raised and whether
// hist2.txt is then written, left empty or left as an earlier run made it. Files go by bare name,
// so a ScratchDir comes before anything is written.
const Matrix kPost = {{0, 188.72187554, 50}, {188.72187554, 0, 1234.5}, {50, 1234.5, 0}};
// No value off the diagonal occurs twice among the pairs of the two tables, so a weight shows both
// the pair and the table it came from: 1 and 3 give 50 in post.dbf but 8 here.
const Matrix kAnte = {{0, 7, 8}, {7, 0, 9}, {8, 9, 0}};
// The blanks after "A 1990" are there to be cut; a test that compares with these lines must cut
// them in its expected copy too.
const std::vector<std::string> kHeader = {"*Vertices 3", "1 \"A 1990\"  ", "2 \"B 1991\"",
                                          "3 \"C 1992\"", "*Arcs"};

std::vector<std::string> withHeader(std::vector<std::string> arcs) {
  std::vector<std::string> lines = kHeader;
  lines.insert(lines.end(), arcs.begin(), arcs.end());
  return lines;
}

// One network's arcs and the same arcs as hist2.txt must hold them, in the same order; both lists
// get the header from withHeader.
struct WeightingCase {
  const char* direction;
  std::vector<std::string> arcs;
  std::vector<std::string> weighted;
};

TEST(ArcWeighting, ArcsTakeTheirValuesFromTheChosenTable) {
  // The value has eight decimals and follows the line's own text after one space, or after two
  // when the line holds no space of its own, as in the tab cases.
  const WeightingCase cases[] = {
      {"D", {"1 2", "1 3", "2 3"},
       {"1 2 188.72187554", "1 3 50.00000000", "2 3 1234.50000000"}},
      {"C", {"1 2", "3 2"}, {"1 2 7.00000000", "3 2 9.00000000"}},
      {"CD", {"2 1"}, {"2 1 7.00000000"}},
      // Unusual shapes: leading space, two spaces, a third item, a first
      // number that is no record.
      {"D", {" 1 2", "1  2", "1 2 3", "9 2"},
       {" 1 2 188.72187554", "1  2 188.72187554", "1 2 3 188.72187554", "9 2 0.00000000"}},
      // Right-aligned columns of eight, with a weight, and tabs.
      {"D", {"       1       2       1", "       2       3"},
       {"       1       2       1 188.72187554", "       2       3 1234.50000000"}},
      {"C", {"1\t3", "\t2\t3\t1"}, {"1\t3  8.00000000", "\t2\t3\t1  9.00000000"}},
  };
  for (const WeightingCase& c : cases) {
    ScratchDir dir;
    TestRun run;
    run.direction(c.direction);
    // Both tables are there in every case, so the direction alone decides which is read.
    run.writeValueTable("post.dbf", kPost);
    run.writeValueTable("ante.dbf", kAnte);
    writeBytes("histcite.net", networkText(withHeader(c.arcs)));
    weightNetworkArcs(run.ctx);
    std::vector<std::string> expected = withHeader(c.weighted);
    expected[1] = "1 \"A 1990\"";  // trailing spaces go
    EXPECT_EQ(readBytes("hist2.txt"), transcriptBytes(expected)) << c.direction;
    EXPECT_TRUE(run.raised.empty());
    // The phase must let go of hist2.txt and leave the transcript enabled for whatever is written
    // next.
    EXPECT_FALSE(run.ctx.transcript.hasFile());
    EXPECT_TRUE(run.ctx.transcript.enabled());
  }
}

TEST(ArcWeighting, WithoutAnArcsLineNothingChanges) {
  // Lines such as "1 2" are plain text until an arcs line has been read. "*Arc" does not count as
  // one here, though it ends the header in the arc reports.
  const std::vector<std::vector<std::string>> networks = {
      {"*Vertices 2", "1 2", "2 1"},           // no arcs header at all
      {"*Vertices 2", "1 \"A\"", "*Arcs"},     // header on the last line
      {"*Vertices 2", "*Arc", "1 2"},          // not the arcs header
  };
  for (const auto& lines : networks) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", {{0, 1}, {1, 0}});
    writeBytes("histcite.net", networkText(lines));
    weightNetworkArcs(run.ctx);
    EXPECT_EQ(readBytes("hist2.txt"), transcriptBytes(lines));
    EXPECT_TRUE(run.raised.empty());
  }
}

TEST(ArcWeighting, ArcsHeaderInAnyCapitals) {
  // The header is copied as it stands, with its capitals, leading blanks and the text after it.
  for (const char* header : {"*arcs", "*ARCS", "*aRcS", "  *arcs :1 \"list\""}) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", kPost);
    writeBytes("histcite.net", networkText({"*vertices 3", header, "1 2", "2 3"}));
    weightNetworkArcs(run.ctx);
    EXPECT_EQ(readBytes("hist2.txt"),
              transcriptBytes({"*vertices 3", header, "1 2 188.72187554", "2 3 1234.50000000"}))
        << header;
    EXPECT_TRUE(run.raised.empty());
  }
}

TEST(ArcWeighting, LineFeedNetworkGivesTheHist2OfItsCrLfForm) {
  const std::vector<std::string> lines = withHeader({"1 2", "1 3", "2 3"});
  std::string lf;
  for (const std::string& line : lines) lf += line + "\n";
  std::string expected;
  {
    // The inner block ends the first run and its folder before the second begins; the result is
    // read into expected while the folder still exists.
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", kPost);
    writeBytes("histcite.net", networkText(lines));
    weightNetworkArcs(run.ctx);
    expected = readBytes("hist2.txt");
  }
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", kPost);
  writeBytes("histcite.net", lf);
  weightNetworkArcs(run.ctx);
  EXPECT_EQ(readBytes("hist2.txt"), expected);
  // Guards against two equal but unweighted results, and shows that hist2.txt has CR LF line ends.
  EXPECT_NE(expected.find("\r\n2 3 1234.50000000"), std::string::npos);
  EXPECT_TRUE(run.raised.empty());
}

TEST(ArcWeighting, SecondNumberThatIsNoNodeEndsTheRunBeforeHist2) {
  // The second number must be 1 to 3 here: 4 is past the last node, and the other lines give 0 or
  // no number. A first number out of range is no error, as "9 2" above gets 0.00000000.
  for (const char* bad : {"1 4", "", "*Edges", "1", "1 0"}) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", kPost);
    // The bad line stands between two good arcs, so the run stops after an arc has already been
    // weighted.
    writeBytes("histcite.net", networkText(withHeader({"1 2", bad, "2 3"})));
    // This text must survive, which holds only if hist2.txt is not opened until the arcs have been
    // weighted.
    writeBytes("hist2.txt", "earlier run");
    weightNetworkArcs(run.ctx);
    ASSERT_EQ(run.raised.size(), 1u) << bad;
    const RunError& e = run.raised[0];
    EXPECT_EQ(formatErrorMessage(e), "Error BASE/1449  Syntax error: &");
    EXPECT_TRUE(e.canSubstitute);
    EXPECT_FALSE(e.canRetry || e.canDefault);
    EXPECT_TRUE(run.ctx.errors.endRequested());
    EXPECT_EQ(readBytes("hist2.txt"), "earlier run");
  }
}

TEST(ArcWeighting, MissingNetworkGivesAnEmptyHist2AfterDefault) {
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", kPost);
  weightNetworkArcs(run.ctx);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(run.raised[0].subSystem, "SDF");
  EXPECT_EQ(run.raised[0].subCode, 1001u);
  EXPECT_EQ(run.raised[0].fileName, "histcite.net");
  // 2 is the system's code for a file that was not found.
  EXPECT_EQ(run.raised[0].osCode, 2u);
  EXPECT_TRUE(run.raised[0].canRetry && run.raised[0].canDefault);
  // An empty hist2.txt is not zero bytes long: it holds the end mark 0x1A.
  EXPECT_EQ(readBytes("hist2.txt"), "\x1a");
}

TEST(ArcWeighting, NetworkThatAppearsOnRetryIsRead) {
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", kPost);
  // The handler creates the missing file and then answers true, which asks for another try. A
  // single raised error shows that the second try succeeded.
  run.answer = [](RunError&) -> Value {
    writeBytes("histcite.net", networkText({"*Arcs", "1 3"}));
    return true;
  };
  weightNetworkArcs(run.ctx);
  EXPECT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(readBytes("hist2.txt"), transcriptBytes({"*Arcs", "1 3 50.00000000"}));
}

// A network copied from a system whose names ignore capitals is read when
// it is the one file so named; with two, the open error names histcite.net.
TEST(ArcWeighting, NetworkInOtherCapitals) {
  const struct {
    std::vector<std::string> names;
    bool read;
  } cases[] = {
      {{"HISTCITE.NET"}, true},
      {{"HistCite.net"}, true},
      {{"HISTCITE.NET", "histcite.NET"}, false},
      {{"HISTCITE.TXT", "histcite.net.txt"}, false},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", kPost);
    for (const std::string& name : c.names) writeBytes(name, networkText({"*Arcs", "1 3"}));
    weightNetworkArcs(run.ctx);
    if (c.read) {
      EXPECT_TRUE(run.raised.empty()) << c.names[0];
      EXPECT_EQ(readBytes("hist2.txt"), transcriptBytes({"*Arcs", "1 3 50.00000000"}));
    } else {
      ASSERT_EQ(run.raised.size(), 1u) << c.names[0];
      EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error SDF/1001  Open error: histcite.net");
      EXPECT_EQ(run.raised[0].osCode, 2u);
      EXPECT_EQ(readBytes("hist2.txt"), "\x1a");
    }
    // The network is read under the name it has, neither renamed nor copied. This check, like the
    // case with two names, needs a file system that tells capitals apart.
    EXPECT_FALSE(std::filesystem::exists("histcite.net"));
  }
}

TEST(ArcWeighting, MissingValueTableIsAnOpenError) {
  ScratchDir dir;
  TestRun run;
  // Direction C makes ante.dbf the table to open, and it was never written.
  run.direction("C");
  writeBytes("histcite.net", networkText({"*Arcs"}));
  weightNetworkArcs(run.ctx);
  // Only the first error is checked, so the test does not fix how many follow it. The network has
  // no arcs, so hist2.txt can be complete without any value.
  ASSERT_FALSE(run.raised.empty());
  EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error DBFNTX/1001  Open error: ante.dbf");
  EXPECT_EQ(readBytes("hist2.txt"), transcriptBytes({"*Arcs"}));
}

TEST(ArcWeighting, Hist2ThatCannotBeCreatedLeavesTheLinesOnTheScreen) {
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", kPost);
  writeBytes("histcite.net", networkText({"*Arcs", "2 3"}));
  std::filesystem::create_directory("hist2.txt");
  weightNetworkArcs(run.ctx);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(run.raised[0].subSystem, "TERM");
  EXPECT_EQ(run.raised[0].subCode, 2013u);
  EXPECT_EQ(run.raised[0].fileName, "hist2.txt");
  EXPECT_NE(run.screenStream().find("2 3 1234.50000000"), std::string::npos);
  // Unlike a bad node number, a failed create does not end the run: the weighted line still goes
  // to the screen.
  EXPECT_FALSE(run.ctx.errors.endRequested());
}

// A list section, where a run would take its header as the arcs line or its
// lines as arcs, stops the run at that line with the error that names the
// form and the converter, before hist2.txt is touched.
TEST(ArcWeighting, ListSectionStopsTheRunWhereItIsRead) {
  // Lines count from 1, and the header is named without its leading blanks or the text after it.
  // Without the stop, "1 2 3" would pass as the arc 1 2 with a third item, as in the unusual
  // shapes above.
  const struct {
    std::vector<std::string> lines;
    std::string header;
    int line;
  } cases[] = {
      {{"*Vertices 3", "*Arcslist", "1 2 3", "2 3"}, "*Arcslist", 2},
      {{"*vertices 3", "*arcslist", "1 2 3"}, "*arcslist", 2},
      {{"*Vertices 3", "  *ARCSLIST :1 \"cites\"", "1 2"}, "*ARCSLIST", 2},
      {{"*Vertices 3", "*Arcs", "1 2", "*Edgeslist", "1 2 3"}, "*Edgeslist", 4},
      {{"*Vertices 3", "*Arcs", "1 2", "*arcslist", "2 3"}, "*arcslist", 4},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", kPost);
    writeBytes("histcite.net", networkText(c.lines));
    writeBytes("hist2.txt", "earlier run");
    weightNetworkArcs(run.ctx);
    ASSERT_EQ(run.raised.size(), 1u) << c.header;
    const RunError& e = run.raised[0];
    EXPECT_EQ(e.subSystem, "SDF");
    EXPECT_EQ(e.subCode, 1020u);
    // Neither a retry nor a default is offered, so the run cannot go on past the list section.
    EXPECT_FALSE(e.canRetry || e.canDefault);
    const std::string message = formatErrorMessage(e);
    EXPECT_NE(message.find("histcite.net line " + std::to_string(c.line) +
                           " opens a list section, " + c.header),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("zephranol --network FILE"), std::string::npos) << message;
    EXPECT_TRUE(run.ctx.errors.endRequested());
    EXPECT_EQ(readBytes("hist2.txt"), "earlier run");
  }
}

// Sections that are no list section, and list sections a run never reads
// arcs from (before the arcs line), change nothing.
TEST(ArcWeighting, OtherSectionsAreNoListSection) {
  const std::vector<std::vector<std::string>> networks = {
      {"*Vertices 3", "*Edgeslist", "1 2 3", "*Arcs", "1 2"},
      {"*Vertices 3", "*Arcs :1 \"list\"", "1 2"},
  };
  for (const auto& lines : networks) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", kPost);
    writeBytes("histcite.net", networkText(lines));
    weightNetworkArcs(run.ctx);
    EXPECT_TRUE(run.raised.empty()) << lines[1];
    std::vector<std::string> expected = lines;
    // Both networks end in their one arc, "1 2". The "1 2 3" under "*Edgeslist" comes before the
    // arcs line and must stay without a value.
    expected.back() = "1 2 188.72187554";
    EXPECT_EQ(readBytes("hist2.txt"), transcriptBytes(expected)) << lines[1];
  }
}

}  // namespace
}  // namespace zephranol::networktest
