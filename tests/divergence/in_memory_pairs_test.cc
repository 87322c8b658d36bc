// The pairs computed from matrices held in memory against the same run
// computed step by step through the table engine: the same iij.dbf byte for
// byte and the same errors, over random shapes and values, also when the
// memory budget holds only some of the matrices or none.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "divergence/divergence_table.h"
#include "divergence/memory_budget.h"
#include "divergence_test_support.h"

namespace zephranol::divergencetest {
namespace {

struct Input {
  int matrices = 2;
  Value rows;
  Value cols;
  std::vector<Column> columns;
  std::vector<std::string> names;  // of the columns, where not F<n>
  std::vector<std::vector<std::vector<double>>> cells;  // per matrix, per row
};

Input randomInput(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Input in;
  in.matrices = pick(2, 4);
  const int fields = pick(1, 4);
  for (int f = 0; f < fields; ++f) {
    // Integer fields of various widths, and decimal fields.
    const int decimals = pick(0, 1) ? 0 : pick(1, 8);
    in.columns.push_back(Column{'N', decimals == 0 ? pick(3, 19) : 19, decimals});
  }
  // Now and then a column named like the first: a field its name does not
  // find makes the matrix be read step by step, unless it lies beyond the
  // columns used.
  if (fields > 1 && pick(0, 6) == 0) {
    in.names.resize(in.columns.size());
    in.names[static_cast<std::size_t>(pick(1, fields - 1))] = "F1";
  }
  for (int m = 0; m < in.matrices; ++m) {
    const int records = pick(0, 4) == 0 ? pick(0, 1) : pick(2, 5);
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < records; ++r) {
      std::vector<double> row;
      for (const Column& col : in.columns) {
        double v = pick(0, 12) == 0 ? 0 : pick(1, 999);
        if (col.decimals > 0) v += pick(0, 99) / 100.0;
        if (pick(0, 30) == 0) v = -v;
        row.push_back(v);
      }
      rows.push_back(row);
    }
    in.cells.push_back(rows);
  }
  in.rows = Value{pick(0, 5) == 0 ? NumValue::int32(pick(-1, 0)) : NumValue::int32(pick(1, 6))};
  in.cols = Value{NumValue::int32(pick(0, 5) == 0 ? pick(-1, 0) : pick(1, fields))};
  return in;
}

struct Outcome {
  std::string table;
  std::vector<std::string> messages;
};

Outcome runOnce(const Input& in, PairComputation computation,
               std::uint64_t budget = UINT64_MAX) {
  ScratchDir dir;
  TestRun run;
  for (int m = 0; m < in.matrices; ++m) {
    std::vector<std::vector<Cell>> rows;
    for (const auto& row : in.cells[static_cast<std::size_t>(m)]) rows.emplace_back(row.begin(), row.end());
    run.writeMatrix(m + 1, in.columns, rows, in.names);
  }
  run.answers(Value{NumValue::int32(in.matrices)}, in.rows, in.cols);
  buildDivergenceTable(run.ctx, computation, budget);
  run.ctx.tables.closeAllTables();
  Outcome out{withoutDate(readBytes("iij.dbf")), {}};
  for (const RunError& e : run.raised) out.messages.push_back(formatErrorMessage(e));
  return out;
}

TEST(InMemoryPairs, MatchTheStepByStepComputation) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < 300; ++i) {
    const Input in = randomInput(rng);
    const Outcome stepByStep = runOnce(in, PairComputation::StepByStep);
    // Room for every matrix; and for every third input also room for about
    // two of the largest shape (so that pairs of one matrix in memory and
    // one read from its file occur), and for none.
    const std::uint64_t two = 2 * decodedMatrixBytes(5, in.columns.size());
    std::vector<std::uint64_t> budgets{UINT64_MAX};
    if (i % 3 == 0) budgets.insert(budgets.end(), {two, 0});
    for (std::uint64_t budget : budgets) {
      const Outcome fast = runOnce(in, PairComputation::InMemory, budget);
      ASSERT_EQ(fast.table, stepByStep.table) << "input " << i << " budget " << budget;
      ASSERT_EQ(fast.messages, stepByStep.messages) << "input " << i << " budget " << budget;
    }
  }
}

// Numeric field texts beside the usual right-aligned integers, written as
// raw bytes: each must read in memory as the steps read it.
TEST(InMemoryPairs, ReadUnusualNumericTextsAsTheSteps) {
  const std::vector<std::string> texts = {
      "       123", "-5        ", "    -  5  ", "+5        ", "  12 .5   ", "          ",
      "-         ", "1234567890", "\t12       ", "12\t       ", "999999999 ", "-999999999",
      "00000000042", "1e3       ", "  3.       "};
  for (const std::string& text : texts) {
    const std::string field = text.substr(0, 10);
    Outcome results[3];
    int i = 0;
    for (const auto& [computation, budget] :
         {std::pair{PairComputation::StepByStep, UINT64_MAX},
          std::pair{PairComputation::InMemory, UINT64_MAX},
          std::pair{PairComputation::InMemory, std::uint64_t{0}}}) {
      ScratchDir dir;
      TestRun run;
      run.writeNumbers(1, {{7, 9}, {3, 4}});
      run.writeNumbers(2, {{7, 9}, {3, 4}});
      // The second cell of matrix 2's first record gets the text.
      std::string bytes = readBytes("Matr2.dbf");
      const std::size_t header = static_cast<unsigned char>(bytes[8]) +
                                 256u * static_cast<unsigned char>(bytes[9]);
      bytes.replace(header + 1 + 10, 10, field);
      std::ofstream("Matr2.dbf", std::ios::binary | std::ios::trunc) << bytes;
      run.answers(Value{NumValue::int32(2)}, Value{NumValue::int32(2)},
                  Value{NumValue::int32(2)});
      buildDivergenceTable(run.ctx, computation, budget);
      run.ctx.tables.closeAllTables();
      results[i].table = withoutDate(readBytes("iij.dbf"));
      for (const RunError& e : run.raised) results[i].messages.push_back(formatErrorMessage(e));
      ++i;
    }
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(results[k].table, results[0].table) << "'" << field << "' way " << k;
      EXPECT_EQ(results[k].messages, results[0].messages) << "'" << field << "' way " << k;
    }
  }
}

}  // namespace
}  // namespace zephranol::divergencetest
