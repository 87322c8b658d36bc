// The divergence table: the worked example, the shapes that give zero or no
// number, and the errors a user meets, in the order they are met.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "divergence/divergence_table.h"
#include "divergence_test_support.h"

namespace zephranol::divergencetest {
namespace {

const std::string kBlankCell(19, ' ');
const std::string kAsterisks(19, '*');

Value num(int v) { return Value{NumValue::int32(v)}; }

std::string iij(int r, int c) { return cellText(readBytes("iij.dbf"), r, c); }

TEST(DivergenceTable, WorkedExampleOfTwoMatrices) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.writeNumbers(2, {{1, 3}});
  run.answers(num(2), num(1), num(2));
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();

  EXPECT_TRUE(run.raised.empty());
  EXPECT_EQ(iij(1, 2), cell("188.72187554"));
  EXPECT_EQ(iij(2, 1), cell("207.51874964"));
  EXPECT_EQ(iij(1, 1), kBlankCell);
  EXPECT_EQ(iij(2, 2), kBlankCell);

  // temp.dbf keeps the two structure rows: name, type, length, decimals.
  const std::string temp = readBytes("temp.dbf");
  constexpr std::size_t kStructureHeader = 162;
  constexpr std::size_t kStructureRecord = 18;
  EXPECT_EQ(temp.substr(kStructureHeader, kStructureRecord), " Matr1     N 19  8");
  EXPECT_EQ(temp.substr(kStructureHeader + kStructureRecord, kStructureRecord),
            " Matr2     N 19  8");
  EXPECT_EQ(temp.size(), kStructureHeader + 2 * kStructureRecord + 1);
}

TEST(DivergenceTable, OneMatrixOpensNothingAndReadsNoOtherAnswer) {
  ScratchDir dir;
  TestRun run;
  run.answers(num(1), std::nullopt, std::nullopt);
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();

  EXPECT_TRUE(run.raised.empty());
  const std::string bytes = readBytes("iij.dbf");
  EXPECT_EQ(bytes.size(), 34u + 32u + 20u + 1u);
  EXPECT_EQ(cellText(bytes, 1, 1), kBlankCell);
}

TEST(DivergenceTable, ProportionalMatricesGiveZeroBothWays) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 2, 3}, {4, 5, 6}});
  run.writeNumbers(2, {{2, 4, 6}, {8, 10, 12}});
  run.answers(num(2), num(2), num(3));
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();
  EXPECT_EQ(iij(1, 2), cell("0.00000000"));
  EXPECT_EQ(iij(2, 1), cell("0.00000000"));
}

TEST(DivergenceTable, FractionalAnswersCountByTheirWholeParts) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1, 7}, {5, 5, 5}});
  run.writeNumbers(2, {{1, 3, 9}, {5, 5, 5}});
  run.answers(Value{NumValue::dbl(2.9, 10, 1)}, Value{NumValue::dbl(1.5, 10, 1)},
              Value{NumValue::dbl(2.99, 10, 2)});
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();
  EXPECT_TRUE(run.raised.empty());
  EXPECT_EQ(iij(1, 2), cell("188.72187554"));
  EXPECT_EQ(iij(2, 1), cell("207.51874964"));
}

// Matrix 1 has three rows, matrix 2 two. Measured against matrix 1 (record
// 1), matrix 2's two rows are all that is used; measured against matrix 2
// (record 2), matrix 1's third row meets a missing row of matrix 2, which
// reads as zeros: no number can be stored.
TEST(DivergenceTable, RowsBeyondAMatrixEnd) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}, {1, 1}, {1, 1}});
  run.writeNumbers(2, {{1, 3}, {1, 3}});
  run.answers(num(2), num(50), num(2));
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();

  EXPECT_EQ(iij(1, 2), cell("188.72187554"));
  EXPECT_EQ(iij(2, 1), kAsterisks);
  EXPECT_EQ(run.ctx.figures.pairsStoredAsZero, 1);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(run.raised[0].genCode, gen::kDataWidth);
  EXPECT_EQ(run.raised[0].operation, "MATR1");
}

struct NoCellsCase {
  const char* name;
  std::optional<Value> rows;
  std::optional<Value> cols;
};

void PrintTo(const NoCellsCase& c, std::ostream* out) { *out << c.name; }

class NoCellsRead : public testing::TestWithParam<NoCellsCase> {};

TEST_P(NoCellsRead, EveryOffDiagonalCellIsZero) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.writeNumbers(2, {{1, 3}});
  run.answers(num(2), GetParam().rows, GetParam().cols);
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();
  EXPECT_TRUE(run.raised.empty());
  EXPECT_EQ(iij(1, 2), cell("0.00000000"));
  EXPECT_EQ(iij(2, 1), cell("0.00000000"));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NoCellsRead,
    testing::Values(NoCellsCase{"NoRows", num(0), num(2)},
                    NoCellsCase{"NoColumns", num(1), num(0)},
                    NoCellsCase{"NegativeRowsBlankColumns", num(-3), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A matrix without records, measured, gives zeros in its field; measured
// against, its missing rows read as zeros and no number can be stored.
TEST(DivergenceTable, MatrixWithoutRecords) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.writeMatrix(2, {Column{}, Column{}}, {});
  run.answers(num(2), num(1), num(2));
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();
  EXPECT_EQ(iij(1, 2), cell("0.00000000"));
  EXPECT_EQ(iij(2, 1), kAsterisks);
}

TEST(DivergenceTable, ZeroCellsGiveAsterisksAndTheRunGoesOn) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 0}});
  run.writeNumbers(2, {{1, 1}});
  run.answers(num(2), num(1), num(2));
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();

  EXPECT_EQ(iij(1, 2), kAsterisks);  // matrix 2 against a zero of matrix 1
  EXPECT_EQ(iij(2, 1), kAsterisks);  // a zero of matrix 1 measured
  ASSERT_EQ(run.raised.size(), 2u);
  for (const RunError& e : run.raised) {
    EXPECT_EQ(e.subSystem, "DBFNTX");
    EXPECT_EQ(e.genCode, gen::kDataWidth);
    EXPECT_EQ(e.subCode, 1021u);
  }
  EXPECT_EQ(run.raised[0].operation, "MATR2");
  EXPECT_EQ(run.raised[1].operation, "MATR1");
  // Both given up with Default: both pairs counted as stored as 0, for the
  // line a run given --on-error default writes at its end.
  EXPECT_EQ(run.ctx.figures.pairsStoredAsZero, 2);
}

TEST(DivergenceTable, MissingMatrixReadAfterRetry) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.answers(num(2), num(1), num(2));
  run.answer = [&](RunError& e) -> Value {
    if (e.genCode == gen::kOpen && e.fileName == "Matr2.dbf") {
      run.writeNumbers(2, {{1, 3}});
      return true;
    }
    run.ctx.errors.requestEnd(1);
    return false;
  };
  buildDivergenceTable(run.ctx);
  run.ctx.tables.closeAllTables();

  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error DBFNTX/1001  Open error: Matr2.dbf");
  EXPECT_EQ(run.raised[0].osCode, 2u);
  EXPECT_EQ(iij(1, 2), cell("188.72187554"));
  EXPECT_EQ(iij(2, 1), cell("207.51874964"));
}

// Matrices copied from a system whose names ignore capitals: the one file
// whose name differs only in capitals is read; with two such files neither
// is, and the open error names the matrix as asked.
TEST(DivergenceTable, MatricesInOtherCapitals) {
  const struct {
    std::vector<std::string> matrix2Names;
    bool read;
  } cases[] = {
      {{"MATR2.DBF"}, true},
      {{"matr2.dbf"}, true},
      {{"mAtR2.dBf"}, true},
      {{"MATR2.DBF", "matr2.dbf"}, false},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    TestRun run;
    run.writeNumbers(1, {{1, 1}});
    std::filesystem::rename("Matr1.dbf", "MATR1.DBF");
    run.writeNumbers(2, {{1, 3}});
    for (const std::string& name : c.matrix2Names) std::filesystem::copy_file("Matr2.dbf", name);
    std::filesystem::remove("Matr2.dbf");
    run.answers(num(2), num(1), num(2));
    run.answer = [&](RunError&) -> Value {
      run.ctx.errors.requestEnd(1);
      return false;
    };
    buildDivergenceTable(run.ctx);
    run.ctx.tables.closeAllTables();
    if (c.read) {
      EXPECT_TRUE(run.raised.empty()) << c.matrix2Names[0];
      EXPECT_EQ(iij(1, 2), cell("188.72187554"));
      EXPECT_EQ(iij(2, 1), cell("207.51874964"));
    } else {
      ASSERT_EQ(run.raised.size(), 1u);
      EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error DBFNTX/1001  Open error: Matr2.dbf");
      EXPECT_EQ(run.raised[0].osCode, 2u);
    }
    // The inputs keep their names; nothing is written under another.
    EXPECT_TRUE(std::filesystem::exists("MATR1.DBF"));
    EXPECT_FALSE(std::filesystem::exists("Matr1.dbf"));
    EXPECT_FALSE(std::filesystem::exists("Matr2.dbf"));
  }
}

struct ErrorOrderCase {
  const char* name;
  bool writeMatrix1;
  bool writeMatrix2;
  std::optional<Value> rows;
  std::vector<std::string> messages;
};

void PrintTo(const ErrorOrderCase& c, std::ostream* out) { *out << c.name; }

class ErrorOrder : public testing::TestWithParam<ErrorOrderCase> {};

// Default at the open error: the pair goes on without the table and stops
// at the next operation on it, which offers only Quit.
TEST_P(ErrorOrder, MessagesComeInTheOrderOfTheSteps) {
  ScratchDir dir;
  TestRun run;
  if (GetParam().writeMatrix1) run.writeNumbers(1, {{1, 1}});
  if (GetParam().writeMatrix2) run.writeNumbers(2, {{1, 3}});
  run.answers(num(2), GetParam().rows, num(2));
  buildDivergenceTable(run.ctx);
  std::vector<std::string> messages;
  for (const RunError& e : run.raised) messages.push_back(formatErrorMessage(e));
  EXPECT_EQ(messages, GetParam().messages);
  EXPECT_TRUE(run.ctx.errors.endRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorOrder,
    testing::Values(
        ErrorOrderCase{"MeasuredMatrixMissing", true, false, num(1),
                       {"Error DBFNTX/1001  Open error: Matr2.dbf",
                        "Error DBCMD/2001  Workarea not in use: GOTOP"}},
        ErrorOrderCase{"ReferenceMatrixMissing", false, true, num(1),
                       {"Error DBFNTX/1001  Open error: Matr1.dbf",
                        "Error BASE/1449  Syntax error: &"}},
        ErrorOrderCase{"BlankRowsAfterTheOpens", true, false, std::nullopt,
                       {"Error DBFNTX/1001  Open error: Matr2.dbf",
                        "Error BASE/1003  Variable does not exist: VROW"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DivergenceTable, BlankNumberOfMatricesIsReportedFirst) {
  ScratchDir dir;
  TestRun run;
  buildDivergenceTable(run.ctx);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error BASE/1003  Variable does not exist: VMATRIX");
}

struct BadMatrixCase {
  const char* name;
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
  std::string message;
};

void PrintTo(const BadMatrixCase& c, std::ostream* out) { *out << c.name; }

class BadMatrix : public testing::TestWithParam<BadMatrixCase> {};

TEST_P(BadMatrix, EndsTheRunWithItsError) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.writeMatrix(2, GetParam().columns, GetParam().rows);
  run.answers(num(2), num(1), num(2));
  buildDivergenceTable(run.ctx);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(run.raised[0]), GetParam().message);
  EXPECT_TRUE(run.ctx.errors.endRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMatrix,
    testing::Values(BadMatrixCase{"TooFewFields", {Column{}}, {{1.0}},
                                  "Error BASE/1449  Syntax error: &"},
                    BadMatrixCase{"CharacterField",
                                  {Column{}, Column{'C', 5, 0}},
                                  {{1.0, std::string("x")}},
                                  "Error BASE/1081  Argument error: +"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DivergenceTable, TextAnswerReachesTheComparison) {
  ScratchDir dir;
  TestRun run;
  run.writeNumbers(1, {{1, 1}});
  run.writeNumbers(2, {{1, 3}});
  run.answers(num(2), Value{std::string("x")}, num(2));
  buildDivergenceTable(run.ctx);
  ASSERT_EQ(run.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(run.raised[0]), "Error BASE/1074  Argument error: <=");
}

TEST(DivergenceTable, CellsReadWhatTheirFieldNamesName) {
  // Step by step, a cell is read through the name of the field at its
  // position: a second field of the same name reads the first, a name that
  // is an expression reads its value, and a field named like an answer is
  // still the field. Each set of names gives the table of matrices whose
  // columns hold what those names read, under names of their own.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::function<double(const std::vector<double>&)> third;  // column 3 as read
  };
  const std::vector<Case> cases = {
      {"a name twice", {"F1", "F2", "F1"}, [](const auto& row) { return row[0]; }},
      {"an expression", {"F1", "F2", "F1*2"}, [](const auto& row) { return row[0] * 2; }},
      {"an answer's name", {"F1", "VCOL", "VROW"}, [](const auto& row) { return row[2]; }},
  };
  const std::vector<std::vector<std::vector<double>>> matrices = {
      {{3, 5, 7}, {2, 9, 4}}, {{8, 1, 6}, {5, 5, 2}}, {{4, 7, 3}, {6, 2, 9}}};
  const std::vector<Column> columns(3, Column{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto tableOf = [&](bool named) {
      ScratchDir dir;
      TestRun run;
      for (std::size_t m = 0; m < matrices.size(); ++m) {
        std::vector<std::vector<Cell>> rows;
        for (const auto& row : matrices[m]) {
          rows.push_back({row[0], row[1], named ? row[2] : c.third(row)});
        }
        run.writeMatrix(static_cast<int>(m) + 1, columns, rows,
                        named ? c.names : std::vector<std::string>{});
      }
      run.answers(num(3), num(2), num(3));
      buildDivergenceTable(run.ctx, PairComputation::StepByStep, 0);
      run.ctx.tables.closeAllTables();
      EXPECT_TRUE(run.raised.empty());
      return withoutDate(readBytes("iij.dbf"));
    };
    EXPECT_EQ(tableOf(true), tableOf(false));
  }
}

}  // namespace
}  // namespace zephranol::divergencetest
