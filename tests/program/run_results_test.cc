// Reading a finished run back: the worked example of three papers with the
// transition 3 -> 1 revised via 2, the vertex line forms, and folders whose
// files are missing, unfinished or from different runs.
#include "program/run_results.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace zephranol {
namespace {

using testsupport::MemoryFileSystem;

// Console lines as a transcript file holds them: each after CR LF, the end
// mark after the last.
std::string transcript(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += "\r\n" + line;
  return s + '\x1a';
}

// The three vertex lines differ in form: a label with quotes inside and coordinates after it, one
// with a byte above 127, and one without quotes. "*Arcs" must stay at index 4, since a case below
// replaces it by that index.
const std::vector<std::string> kHeader = {
    "*Vertices 3",
    "1 \"SMITH \"J\", 1998, J DOC\" 0.1 0.2 0.5",
    "2 \"M\xdcLLER K, 1999\"",
    "3 plain",
    "*Arcs",
};

// Works on a copy of kHeader, so a caller may change the returned lines without affecting other
// tests. The body lands directly after "*Arcs".
std::vector<std::string> withHeader(std::vector<std::string> body) {
  std::vector<std::string> lines = kHeader;
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// The files of the run of the worked example: v(1,2) = 1, v(1,3) = 10,
// v(2,3) = 2, the network's arcs 2 1, 3 1 and 3 2.
void writeFinishedRun(MemoryFileSystem& fs) {
  fs.files["hist2.txt"] =
      transcript(withHeader({"2 1 1.00000000", "3 1 10.00000000", "3 2 2.00000000"}));
  fs.files["arcvals1.txt"] = transcript(withHeader({
      "1     1     0.00000000 c Green",
      "1     2     1.00000000 c Green",
      "1     3     10.00000000 c Green",
      "2     1     1.00000000 c Green",
      "2     2     0.00000000 c Green",
      "2     3     2.00000000 c Green",
      "3     1     -10.00000000 p Dots c Red",
      "3     2     2.00000000 c Green",
      "3     3     0.00000000 c Green",
      "",
  }));
  // One revision takes three lines: the legs 3 2 and 2 1, then the revised arc 3 1 with its
  // negated value. The node shared by the legs, 2, is the one it goes via. The uneven spacing
  // shows that columns are not at fixed positions.
  fs.files["arcvals2.txt"] = transcript(withHeader({
      "3     2 2.00000000 c Green",
      "2 1     1.00000000 c Red",
      "3     1     -10.00000000",
      "",
  }));
}

TEST(RunResults, ReadsTheNodesAndArcsOfAFinishedRun) {
  MemoryFileSystem fs;
  writeFinishedRun(fs);
  std::string problem;
  const std::optional<RunResults> r = readRunResults(fs, problem);
  // Has to be an ASSERT, because the lines below dereference r, which is empty when reading fails.
  ASSERT_TRUE(r) << problem;
  EXPECT_EQ(problem, "");
  ASSERT_EQ(r->nodes.size(), 3u);
  EXPECT_EQ(r->nodes[0].number, 1);
  // The outer quotes and the three coordinates are dropped while the quotes around J stay, so the
  // label ends at the last quote of the line and not at the next one.
  EXPECT_EQ(r->nodes[0].label, "SMITH \"J\", 1998, J DOC");
  EXPECT_EQ(r->nodes[1].label, "M\xdcLLER K, 1999");
  EXPECT_EQ(r->nodes[2].label, "plain");
  EXPECT_EQ(r->transitionNodes, 3);
  EXPECT_EQ(r->revisedTransitions, 1);

  ASSERT_EQ(r->arcs.size(), 3u);
  const ResultArc& direct = r->arcs[0];
  EXPECT_EQ(direct.citing, 2);
  EXPECT_EQ(direct.cited, 1);
  // Values are compared as text, so all eight decimals must come through exactly as they stand in
  // the file.
  EXPECT_EQ(direct.value, "1.00000000");
  EXPECT_FALSE(direct.revised);
  // An arc without a revision has via 0 and empty legs; node numbers start at 1, so 0 cannot be
  // mistaken for a node.
  EXPECT_EQ(direct.via, 0);
  EXPECT_EQ(direct.firstLeg, "");
  EXPECT_EQ(direct.secondLeg, "");

  const ResultArc& revised = r->arcs[1];
  EXPECT_EQ(revised.citing, 3);
  EXPECT_EQ(revised.cited, 1);
  EXPECT_EQ(revised.value, "10.00000000");
  EXPECT_TRUE(revised.revised);
  // The legs come in path order: 3 to 2 with 2.00000000, then 2 to 1 with 1.00000000.
  EXPECT_EQ(revised.via, 2);
  EXPECT_EQ(revised.firstLeg, "2.00000000");
  EXPECT_EQ(revised.secondLeg, "1.00000000");

  EXPECT_EQ(r->arcs[2].value, "2.00000000");
  EXPECT_FALSE(r->arcs[2].revised);
}

TEST(RunResults, ReadsArcLinesInTheFormsTheRunAccepts) {
  // Right-aligned columns with a Pajek weight, and a tab; an arc to a node
  // without a vertex line or a matrix (value 0, no transition) adds the node.
  MemoryFileSystem fs;
  writeFinishedRun(fs);
  // In the first line the value is the fourth column and the 1 before it is the weight, so taking
  // the third column would give 1 instead of 1.00000000.
  fs.files["hist2.txt"] = transcript(withHeader(
      {"       2       1       1 1.00000000", "3\t1 10.00000000", "9 2 0.00000000"}));
  std::string problem;
  const std::optional<RunResults> r = readRunResults(fs, problem);
  ASSERT_TRUE(r) << problem;
  ASSERT_EQ(r->arcs.size(), 3u);
  EXPECT_EQ(r->arcs[0].citing, 2);
  EXPECT_EQ(r->arcs[0].cited, 1);
  EXPECT_EQ(r->arcs[0].value, "1.00000000");
  EXPECT_TRUE(r->arcs[1].revised);
  EXPECT_EQ(r->arcs[2].citing, 9);
  EXPECT_FALSE(r->arcs[2].revised);
  ASSERT_EQ(r->nodes.size(), 4u);
  // Node 9 is added after the three nodes of the header, so the index in nodes is not the number
  // minus one: index 3 holds number 9.
  EXPECT_EQ(r->nodes[3].number, 9);
  EXPECT_EQ(r->nodes[3].label, "");
}

TEST(RunResults, ANetworkWithoutArcsHasItsNodesAlone) {
  MemoryFileSystem fs;
  writeFinishedRun(fs);
  // There is neither an "*Arcs" line nor a vertex line, so both nodes come from the count alone.
  // The other two files still describe three nodes, and reading succeeds all the same.
  fs.files["hist2.txt"] = transcript({"*Vertices 2"});
  std::string problem;
  const std::optional<RunResults> r = readRunResults(fs, problem);
  ASSERT_TRUE(r) << problem;
  ASSERT_EQ(r->nodes.size(), 2u);
  EXPECT_EQ(r->nodes[1].number, 2);
  EXPECT_TRUE(r->arcs.empty());
}

// Each case starts from a complete run and spoils it in one way, so the message can be tied to
// that damage. All strings in says must occur in the message, in any order.
struct BrokenRun {
  const char* name;
  std::function<void(MemoryFileSystem&)> damage;
  std::vector<std::string> says;  // words the message holds
};

TEST(RunResults, AFolderWithoutOneFinishedRunNamesWhatIsMissing) {
  const std::vector<BrokenRun> cases = {
      {"no network", [](MemoryFileSystem& fs) { fs.files.erase("hist2.txt"); },
       {"hist2.txt is missing"}},
      {"no transitions", [](MemoryFileSystem& fs) { fs.files.erase("arcvals1.txt"); },
       {"arcvals1.txt is missing"}},
      {"no revisions", [](MemoryFileSystem& fs) { fs.files.erase("arcvals2.txt"); },
       {"arcvals2.txt is missing"}},
      {"revisions unfinished",
       [](MemoryFileSystem& fs) { fs.files["arcvals2.txt"].pop_back(); },
       {"arcvals2.txt has no end mark", "did not finish"}},
      {"empty network file", [](MemoryFileSystem& fs) { fs.files["hist2.txt"].clear(); },
       {"hist2.txt has no end mark"}},
      {"other values",
       [](MemoryFileSystem& fs) {
         // Only the arc 2 1 is changed, from 1.0 to 1.5. Every file is complete by itself, so the
         // mismatch shows up only when the two files are compared.
         fs.files["hist2.txt"] = transcript(
             withHeader({"2 1 1.50000000", "3 1 10.00000000", "3 2 2.00000000"}));
       },
       {"the arc 2 1 has 1.50000000 in hist2.txt but 1.00000000 in arcvals1.txt",
        "run the program again"}},
      {"revision not listed",
       [](MemoryFileSystem& fs) { fs.files["arcvals2.txt"] = transcript(withHeader({""})); },
       {"the arc 3 1 is revised in arcvals1.txt but not so in arcvals2.txt"}},
      {"transitions cut",
       [](MemoryFileSystem& fs) {
         // The transitions of n nodes make n times n lines: 1, 4, 9 and so on. Two lines fit no
         // number of nodes, although the end mark is there.
         fs.files["arcvals1.txt"] = transcript(withHeader({"1     1     0.00000000 c Green",
                                                           "1     2     1.00000000 c Green", ""}));
       },
       {"arcvals1.txt holds 2 transitions"}},
      {"revisions garbled",
       [](MemoryFileSystem& fs) {
         // Three lines are as many as one real revision takes, so a check of the line count alone
         // would let this pass; the content has to be parsed.
         fs.files["arcvals2.txt"] = transcript(withHeader({"3 2 2.0 c Green", "x", "y", ""}));
       },
       {"arcvals2.txt holds lines that are not revisions"}},
      // As an earlier version wrote a list section: the first two numbers of
      // each list taken as one arc.
      {"arcs as a list section",
       [](MemoryFileSystem& fs) {
         std::vector<std::string> lines = withHeader({"2 1 1.00000000", "3 1 2 10.00000000"});
         lines[4] = "*arcslist";
         fs.files["hist2.txt"] = transcript(lines);
       },
       {"hist2.txt holds its arcs as a list section, *arcslist (a node, then every node it "
        "links to)",
        "zephranol --network FILE"}},
      {"a list section after the arcs",
       [](MemoryFileSystem& fs) {
         // Here the list section comes after a valid "*Arcs" section, so the reader must keep
         // looking for section lines among the arcs. The message repeats the section name with the
         // capitals it has in the file.
         fs.files["hist2.txt"] = transcript(
             withHeader({"2 1 1.00000000", "*Edgeslist", "3 1 2 10.00000000"}));
       },
       {"a list section, *Edgeslist"}},
  };
  for (const BrokenRun& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file system for each case keeps the damage of one from reaching the next.
    MemoryFileSystem fs;
    writeFinishedRun(fs);
    c.damage(fs);
    std::string problem;
    // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the trace above
    // tells which case it was.
    EXPECT_FALSE(readRunResults(fs, problem));
    for (const std::string& words : c.says) {
      EXPECT_NE(problem.find(words), std::string::npos) << problem;
    }
  }
}

TEST(RunResults, WritesNothing) {
  MemoryFileSystem fs;
  writeFinishedRun(fs);
  // A full copy of the map, so a file added, removed or changed by reading would show in the
  // comparison.
  const auto before = fs.files;
  std::string problem;
  ASSERT_TRUE(readRunResults(fs, problem));
  EXPECT_EQ(fs.files, before);
}

}  // namespace
}  // namespace zephranol
