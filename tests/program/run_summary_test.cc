// The summary's lines: the sample's figures, a run whose results could not
// be read back, singular counts and the files line kept within 80 columns.
#include "program/run_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace zephranol {
namespace {

// A finished run with easily checked numbers: 8 matrices of 4 rows and 5 columns make 160 cells,
// and 1234 ms prints as 1.2 s. Tests take a copy and change what they need.
RunFigures sampleFigures() {
  RunFigures f;
  f.finished = true;
  f.matrices = 8;
  f.rows = 4;
  f.columns = 5;
  f.direction = "D";
  f.phasesTime = std::chrono::milliseconds(1234);
  return f;
}

TEST(RunSummary, TellsWhatTheRunUsedFoundAndWrote) {
  RunResults r;
  r.nodes = {{1, "A"}, {2, "B"}, {3, "C"}};
  // One of these two arcs is revised while revisedTransitions is 2, so the other revision belongs
  // to no arc. That gives "2 revised, 1 of them an arc"; the 9 transitions are 3 nodes squared.
  r.arcs = {{2, 1, "1.0", false, 0, "", ""}, {3, 1, "10.0", true, 2, "2.0", "1.0"}};
  r.transitionNodes = 3;
  r.revisedTransitions = 2;
  const std::vector<std::string> files(std::begin(kRunOutputs), std::end(kRunOutputs));
  EXPECT_EQ(runSummary(sampleFigures(), 3, r, "", files),
            "\n"
            "Run done in 1.2 s, diffusion (D).\n"
            "Matrices: 8, the first 4 rows and 5 columns of each (160 cells).\n"
            "Network: 3 nodes, 2 arcs.\n"
            "Transitions: 9, 2 revised, 1 of them an arc of the network.\n"
            "Zero-cell dialogs answered (\"Data width error\"): 3.\n"
            "Files written: iij.dbf, post.dbf, ante.dbf, hist2.txt, triangle.dbf,\n"
            "  citing.ntx, arcvals1.txt, arcvals2.txt, temp.dbf, line.dbf.\n");
}

TEST(RunSummary, ResultsNotReadBackAreSaidSo) {
  RunFigures f = sampleFigures();
  f.matrices = 1;
  f.rows = 1;
  f.columns = 1;
  f.direction = "CD";
  // With no results, the fourth argument is printed as the reason in place of the network and
  // transition lines. Zero dialogs are written as "none".
  const std::string s = runSummary(f, 0, std::nullopt, "hist2.txt is missing", {"iij.dbf"});
  EXPECT_NE(s.find("Run done in 1.2 s, codification (CD).\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Matrices: 1, the first 1 row and 1 column of each (1 cell).\n"),
            std::string::npos) << s;
  EXPECT_NE(s.find("Network and transitions: not read back: hist2.txt is missing.\n"),
            std::string::npos) << s;
  EXPECT_NE(s.find("dialogs answered (\"Data width error\"): none.\n"), std::string::npos);
  EXPECT_TRUE(s.ends_with("Files written: iij.dbf.\n")) << s;
}

TEST(RunSummary, EveryLineFitsEightyColumns) {
  RunFigures f = sampleFigures();
  f.matrices = 1024;
  // Too large for a signed 32-bit integer. The cells come to 1024 * 4294967295 * 1024 =
  // 4503599626321920, sixteen digits that still fit in 64 bits and make the matrices line long.
  f.rows = 4294967295LL;
  f.columns = 1024;
  const std::vector<std::string> files(std::begin(kRunOutputs), std::end(kRunOutputs));
  std::istringstream lines(runSummary(f, 1048576, std::nullopt, "a short reason", files));
  // getline drops the line feed, so size() counts only the characters shown.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace zephranol
