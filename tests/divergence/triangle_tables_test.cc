// The triangle tables: zero diagonal, mirrored triangles, asterisk cells
// copied as 0, and nothing of an earlier run surviving.
#include <gtest/gtest.h>

#include <fstream>

#include "divergence/divergence_table.h"
#include "divergence/triangle_tables.h"
#include "divergence_test_support.h"

namespace zephranol::divergencetest {
namespace {

Value num(int v) { return Value{NumValue::int32(v)}; }

const std::string kZero = cell("0.00000000");

// The triangle phase works on the iij.dbf that the divergence phase leaves open in the same
// context, so the order is fixed. Closing the tables comes last, before a test reads the files'
// bytes.
void runBothPhases(TestRun& run) {
  buildDivergenceTable(run.ctx);
  buildTriangleTables(run.ctx);
  run.ctx.tables.closeAllTables();
}

// Shares are (1/2, 1/2) and (1/4, 3/4). Weighted by matrix 2, 1000 * (1/4 * log2(1/2) + 3/4 *
// log2(3/2)) = 188.72, the pair (1, 2) that post.dbf mirrors; weighted by matrix 1 the sum is
// 207.52, the pair (2, 1) in ante.dbf.
TEST(TriangleTables, WorkedExampleOfTwoMatrices) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.writeNumbers(2, {{1, 3}});
  run.answers(num(2), num(1), num(2));
  runBothPhases(run);

  const std::string iij = readBytes("iij.dbf");
  const std::string post = readBytes("post.dbf");
  const std::string ante = readBytes("ante.dbf");
  for (const std::string* t : {&iij, &post, &ante}) {
    EXPECT_EQ(cellText(*t, 1, 1), kZero);
    EXPECT_EQ(cellText(*t, 2, 2), kZero);
  }
  EXPECT_EQ(cellText(post, 1, 2), cell("188.72187554"));
  EXPECT_EQ(cellText(post, 2, 1), cell("188.72187554"));
  EXPECT_EQ(cellText(ante, 1, 2), cell("207.51874964"));
  EXPECT_EQ(cellText(ante, 2, 1), cell("207.51874964"));
  // Same layout as iij.dbf, end-of-file marker included.
  EXPECT_EQ(post.size(), iij.size());
  // 98 bytes: the 32-byte file header, two 32-byte field descriptors and the 2 bytes that end the
  // header.
  EXPECT_EQ(withoutDate(post).substr(0, 34 + 2 * 32), withoutDate(iij).substr(0, 34 + 2 * 32));
  EXPECT_TRUE(run.raised.empty());
}

// With three matrices every off-diagonal cell of iij.dbf differs, so each
// cell of the two tables shows which cell of iij.dbf it came from.
TEST(TriangleTables, ThreeMatricesMirrorEachTriangle) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1, 2}});
  run.writeNumbers(2, {{1, 3, 1}});
  run.writeNumbers(3, {{4, 1, 1}});
  run.answers(num(3), num(1), num(3));
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();
  const std::string before = readBytes("iij.dbf");
  // A fresh context has none of the first run's variables or open tables, so the triangle phase
  // gets its input from iij.dbf alone, which must be opened here by hand.
  TestRun second;
  second.ctx.tables.openTable("iij.dbf");
  buildTriangleTables(second.ctx);
  second.ctx.tables.closeAllTables();

  const std::string post = readBytes("post.dbf");
  const std::string ante = readBytes("ante.dbf");
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 3; ++y) {
      const int lo = std::min(x, y);
      const int hi = std::max(x, y);
      // For x = 3, y = 1, post.dbf must hold the cell (1, 3) of iij.dbf and ante.dbf the cell (3,
      // 1).
      EXPECT_EQ(cellText(post, x, y), x == y ? kZero : cellText(before, lo, hi)) << x << y;
      EXPECT_EQ(cellText(ante, x, y), x == y ? kZero : cellText(before, hi, lo)) << x << y;
    }
  }
}

// Matrix 1 has a zero where matrix 2 has the share 1/2, so the pair (1, 2) would divide by zero
// and its cell is filled with asterisks.
TEST(TriangleTables, AsteriskCellIsCopiedAsZero) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 0}});
  run.writeNumbers(2, {{1, 1}});
  run.answers(num(2), num(1), num(2));
  runBothPhases(run);
  EXPECT_EQ(cellText(readBytes("iij.dbf"), 1, 2), std::string(19, '*'));
  EXPECT_EQ(cellText(readBytes("post.dbf"), 1, 2), kZero);
  EXPECT_EQ(cellText(readBytes("post.dbf"), 2, 1), kZero);
}

TEST(TriangleTables, OneMatrixGivesASingleZero) {
  ScratchDir dir;
  TestRun run;
  // One matrix forms no pair, so no matrix file is written and the row and column counts get no
  // value.
  run.answers(num(1), std::nullopt, std::nullopt);
  runBothPhases(run);
  for (const char* name : {"iij.dbf", "post.dbf", "ante.dbf"}) {
    const std::string bytes = readBytes(name);
    // Header 34, one field descriptor 32, one record of a deletion flag and 19 characters, and the
    // end-of-file marker: 87 bytes.
    EXPECT_EQ(bytes.size(), 34u + 32u + 20u + 1u) << name;
    EXPECT_EQ(cellText(bytes, 1, 1), kZero) << name;
  }
}

TEST(TriangleTables, EarlierTablesAreReplaced) {
  ScratchDir dir;
  {
    std::ofstream("post.dbf") << "left over from another run";
    std::ofstream("ante.dbf") << "left over from another run";
  }
  TestRun run;
  run.answers(num(1), std::nullopt, std::nullopt);
  runBothPhases(run);
  // With one matrix all three tables are the same single zero, so comparing whole files shows that
  // no leftover byte remains.
  EXPECT_EQ(withoutDate(readBytes("post.dbf")), withoutDate(readBytes("iij.dbf")));
  EXPECT_EQ(withoutDate(readBytes("ante.dbf")), withoutDate(readBytes("iij.dbf")));
}

}  // namespace
}  // namespace zephranol::divergencetest
