// The transition phase: triangle.dbf, its index, and the marks of the path
// revision, held against the literal walk of the table engine.
#include "network/transition_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "network_test_support.h"

namespace zephranol::networktest {
namespace {

// Runs the transition phase on small value tables in scratch directories and checks what it leaves
// on disk and in the table slots. A test writes post.dbf and histcite.net first, then builds the
// transition table and revises it, then reads records through the engine or raw bytes after
// closing the tables. A deleted mark on a record means that a path through another node replaced
// the direct transition. The random test runs the literal walk on the same values and compares the
// two files.
const Matrix kWorkedExample = {{0, 1, 10}, {1, 0, 2}, {10, 2, 0}};
// Comes to 290 bytes: 34 and a 32-byte descriptor for each of the eight fields. Counting '*' from
// here on keeps header bytes out of the number of deleted marks.
constexpr std::ptrdiff_t kTransitionHeaderLength = 34 + 8 * 32;

struct TransitionRecord {
  std::string citing, cited;
  double nCited, nCiting, value, firstLeg, secondLeg, revision;
  bool revised;
};

// Moves the record pointer of the current slot, so the transition table must be selected. Fields
// are read by position, in the order the structure test lists them.
TransitionRecord readRecord(TableSlots& t, std::uint32_t record) {
  t.goTo(record);
  auto text = [&t](int f) { return std::get<std::string>(t.getField(f)); };
  auto number = [&t](int f) { return std::get<NumValue>(t.getField(f)).asDouble(); };
  return {text(1),   text(2),   number(3), number(4), number(5),
          number(6), number(7), number(8), t.isDeleted()};
}

// The order matters: the revision works on the table and index order that the build leaves in the
// current slot.
void buildAndRevise(TestRun& run) {
  buildTransitionTable(run.ctx);
  reviseTransitions(run.ctx);
}

TEST(TransitionTable, WorkedExampleMarksOnlyRecordSeven) {
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", kWorkedExample);
  writeBytes("histcite.net", networkText({"*Vertices 3", "*Arcs", "1 3"}));
  // Planted so that the check below shows the phase leaves no file of this name behind.
  writeBytes("citing.txt", "stray");
  buildAndRevise(run);
  EXPECT_TRUE(run.raised.empty());

  TableSlots& t = run.ctx.tables;
  ASSERT_EQ(t.lastRecord(), 9u);
  for (std::uint32_t r = 1; r <= 9; ++r) {
    TransitionRecord rec = readRecord(t, r);
    // Records lie by citing node, then cited node: record 7 gives 6 / 3 + 1 = 3 and 6 % 3 + 1 = 1,
    // the transition 3 -> 1.
    const int i = static_cast<int>(r - 1) / 3 + 1;
    const int j = static_cast<int>(r - 1) % 3 + 1;
    EXPECT_EQ(rec.citing, std::to_string(i) + "    ");
    EXPECT_EQ(rec.cited, std::to_string(j) + "    ");
    EXPECT_EQ(rec.nCiting, i);
    EXPECT_EQ(rec.nCited, j);
    EXPECT_EQ(rec.value, kWorkedExample[i - 1][j - 1]);
    // 3 -> 1 costs 10 and its legs via 2 cost 2 + 1 = 3. Record 3, 1 -> 3, also has a cheaper way
    // via 2 (1 + 2), but it stays: candidates are the cited nodes after its own in the group, and
    // 3 is the last.
    EXPECT_EQ(rec.revised, r == 7) << r;
    if (r == 7) {
      EXPECT_EQ(rec.firstLeg, 2);
      EXPECT_EQ(rec.secondLeg, 1);
      EXPECT_EQ(rec.revision, 2);
    }
  }
  EXPECT_TRUE(std::filesystem::exists("citing.ntx"));
  EXPECT_FALSE(std::filesystem::exists("citing.txt"));
  // line.dbf holds the network's lines again for the reports.
  t.selectSlot(1);
  EXPECT_EQ(t.lastRecord(), 3u);

  t.closeAllTables();
  // VAL2, VAL3 and REVISION stay blank on the records not revised.
  const std::string bytes = readBytes("triangle.dbf");
  const std::size_t headerLength = 34 + 8 * 32;
  // One byte for the deleted mark, four fields of 5, three values of 19 and REVISION of 6: 84
  // bytes.
  const std::size_t recordLength = 1 + 5 + 5 + 5 + 5 + 19 * 3 + 6;
  // In the first record this skips the mark, the four short fields and VALUE, then takes 19 + 19 +
  // 6 = 44 bytes.
  EXPECT_EQ(bytes.substr(headerLength + 1 + 20 + 19, 19 + 19 + 6), std::string(44, ' '));
  // Six records of 84 bytes precede record 7, so its mark is at 290 + 504 = 794.
  EXPECT_EQ(bytes[headerLength + 6 * recordLength], '*');
}

TEST(TransitionTable, StructureTableDescribesTheTransitionTable) {
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", {{0}});
  writeBytes("histcite.net", networkText({"*Arcs"}));
  buildAndRevise(run);
  run.ctx.tables.closeAllTables();
  run.ctx.tables.openTable("temp.dbf");
  TableSlots& t = run.ctx.tables;
  ASSERT_EQ(t.lastRecord(), 8u);
  const char* names[] = {"citing", "cited", "ncited", "nciting", "value", "val2", "val3", "revision"};
  for (std::uint32_t r = 1; r <= 8; ++r) {
    t.goTo(r);
    EXPECT_EQ(std::get<std::string>(t.getField(1)), std::string(names[r - 1]) +
                                                        std::string(10 - std::strlen(names[r - 1]), ' '));
    const bool hasDecimals = r >= 5 && r <= 7;
    // A blank number also reads as 0 here, which is why the raw bytes are compared below.
    EXPECT_EQ(std::get<NumValue>(t.getField(4)).integer, hasDecimals ? 8 : 0);
  }
  const std::string bytes = readBytes("temp.dbf");
  // FIELD_DEC left blank on the rows without decimals.
  const std::size_t headerLength = 34 + 4 * 32;
  const std::size_t recordLength = 1 + 10 + 1 + 3 + 3;
  // Offset 14 passes the name (10), the type (1) and the length (3) to reach the decimals.
  EXPECT_EQ(bytes.substr(headerLength + 1 + 14, 3), "   ");
  EXPECT_EQ(bytes.substr(headerLength + 4 * recordLength + 1 + 14, 3), "  8");
}

TEST(TransitionTable, SmallNetworksAndTiesAreNotRevised) {
  const Matrix cases[] = {
      {{0}},
      {{0, 5}, {3, 0}},
      {{0, 1, 3}, {1, 0, 2}, {3, 2, 0}},  // 3 -> 1 via 2 ties
  };
  for (const Matrix& m : cases) {
    ScratchDir dir;
    TestRun run;
    run.writeValueTable("post.dbf", m);
    writeBytes("histcite.net", networkText({"*Arcs"}));
    buildAndRevise(run);
    TableSlots& t = run.ctx.tables;
    ASSERT_EQ(t.lastRecord(), m.size() * m.size());
    for (std::uint32_t r = 1; r <= t.lastRecord(); ++r) {
      t.goTo(r);
      EXPECT_FALSE(t.isDeleted()) << r;
    }
  }
}

// Transition 1 -> 2 costs 50 and is record 2. Via 3 it costs 1 + 1 = 2, via 5 it costs 4 + 4 = 8.
// Both beat 50, and node 5 is kept although its sum is larger: the highest qualifying node counts,
// not the shortest path.
TEST(TransitionTable, LargestOfTwoQualifyingIntermediatesWins) {
  Matrix m(5, std::vector<double>(5, 100));
  for (int n = 0; n < 5; ++n) m[n][n] = 0;
  m[0][1] = 50;
  m[0][2] = 1;
  m[2][1] = 1;
  m[0][4] = 4;
  m[4][1] = 4;
  ScratchDir dir;
  TestRun run;
  run.writeValueTable("post.dbf", m);
  writeBytes("histcite.net", networkText({"*Arcs"}));
  buildAndRevise(run);
  TransitionRecord rec = readRecord(run.ctx.tables, 2);
  EXPECT_TRUE(rec.revised);
  EXPECT_EQ(rec.revision, 5);
  EXPECT_EQ(rec.firstLeg, 4);
  EXPECT_EQ(rec.secondLeg, 4);
}

// The whole of triangle.dbf after the direct-lookup revision equals, byte
// for byte, what the literal walk leaves on the same table.
TEST(TransitionTable, DirectLookupsMatchTheLiteralWalk) {
  std::mt19937 random(2024);
  // Reaches below -1 on purpose, since a second leg must be greater than -1 to qualify. With the
  // half added to about one value in four, -1.5 and -0.5 fall on either side of that limit.
  std::uniform_int_distribution<int> whole(-2, 12);
  std::uniform_int_distribution<int> coin(0, 3);
  std::ptrdiff_t marked = 0;
  for (int size = 1; size <= 12; ++size) {
    Matrix m(size, std::vector<double>(size));
    for (auto& row : m) {
      for (double& x : row) x = coin(random) == 0 ? whole(random) + 0.5 : whole(random);
    }
    std::string revised;
    std::string literal;
    // The revision changes the table in place, so each way starts from a fresh directory and a
    // newly built table.
    for (bool direct : {true, false}) {
      ScratchDir dir;
      TestRun run;
      run.writeValueTable("post.dbf", m);
      writeBytes("histcite.net", networkText({"*Arcs"}));
      buildTransitionTable(run.ctx);
      if (direct) {
        reviseTransitions(run.ctx);
      } else {
        reviseByLiteralWalk(run.ctx);
      }
      run.ctx.tables.closeAllTables();
      (direct ? revised : literal) = withoutDate(readBytes("triangle.dbf"));
      ASSERT_TRUE(run.raised.empty());
    }
    EXPECT_EQ(revised, literal) << "size " << size;
    marked += std::count(literal.begin() + kTransitionHeaderLength, literal.end(), '*');
  }
  // Two files without marks would match as well, so at least one revision must have happened over
  // the twelve sizes.
  EXPECT_GT(marked, 0) << "the values should revise some transitions";
}

TEST(TransitionTable, MissingValueTableLeavesAnEmptyTransitionTable) {
  ScratchDir dir;
  TestRun run;
  writeBytes("histcite.net", networkText({"*Arcs"}));
  buildAndRevise(run);
  // One error in total: the build reports the missing file, and the revision that follows on the
  // empty table adds none.
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error DBFNTX/1001  Open error: post.dbf");
  run.ctx.tables.selectSlot(2);
  EXPECT_EQ(run.ctx.tables.lastRecord(), 0u);
  EXPECT_TRUE(std::filesystem::exists("citing.ntx"));
}

}  // namespace
}  // namespace zephranol::networktest
