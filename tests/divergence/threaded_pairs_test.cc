// The divergence phase with worker threads against the same run on the run
// thread alone: the same iij.dbf byte for byte, the same errors in the same
// order and the same work variables, over random inputs with the unusual
// pairs (zero cells answered with Default, matrices without records, rows
// beyond a matrix's last record, decimal fields, a missing matrix answered
// with Retry or Default, matrices left to their files by the memory budget).
#include <gtest/gtest.h>

#include <random>

#include "divergence/divergence_table.h"
#include "divergence/memory_budget.h"
#include "divergence_test_support.h"
#include "values/number_text.h"

namespace zephranol::divergencetest {
namespace {

enum class Missing { None, Retry, Default };

struct Input {
  int matrices = 2;
  Value rows;
  Value cols;
  std::vector<Column> columns;
  std::vector<std::vector<std::vector<double>>> cells;  // per matrix, per row
  int missing = 0;  // the matrix whose file is written only at a Retry
  Missing answer = Missing::None;
  std::uint64_t budget = UINT64_MAX;
};

Input randomInput(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Input in;
  in.matrices = pick(2, 12);
  const int fields = pick(1, 6);
  for (int f = 0; f < fields; ++f) {
    const int decimals = pick(0, 1) ? 0 : pick(1, 8);
    in.columns.push_back(Column{'N', decimals == 0 ? pick(3, 19) : 19, decimals});
  }
  const int usualRecords = pick(1, 8);
  for (int m = 0; m < in.matrices; ++m) {
    const int kind = pick(0, 9);
    const int records = kind == 0 ? 0 : kind == 1 ? pick(1, usualRecords + 2) : usualRecords;
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < records; ++r) {
      std::vector<double> row;
      for (const Column& col : in.columns) {
        double v = pick(0, 25) == 0 ? 0 : pick(1, 999);
        if (col.decimals > 0) v += pick(0, 99) / 100.0;
        row.push_back(v);
      }
      rows.push_back(row);
    }
    in.cells.push_back(rows);
  }
  in.rows = Value{NumValue::int32(pick(0, 6) == 0 ? pick(0, usualRecords + 2) : usualRecords)};
  in.cols = Value{NumValue::int32(pick(0, 6) == 0 ? pick(0, fields) : fields)};
  if (pick(0, 4) == 0) {
    in.missing = pick(1, in.matrices);
    in.answer = pick(0, 1) ? Missing::Retry : Missing::Default;
  }
  if (pick(0, 3) == 0) {
    in.budget = static_cast<std::uint64_t>(pick(0, 4)) *
                decodedMatrixBytes(static_cast<std::uint64_t>(usualRecords), in.columns.size());
  }
  return in;
}

struct Outcome {
  std::string table;
  std::vector<std::string> messages;
  std::vector<std::string> variables;

  bool operator==(const Outcome&) const = default;
};

// A work variable as a text that tells every value apart (number, width
// and decimals; or the string).
std::string text(const Value& v) {
  if (const auto* n = std::get_if<NumValue>(&v)) {
    return std::to_string(static_cast<int>(n->kind)) + ":" + numberToText(*n) + "/" + std::to_string(n->width) + "/" + std::to_string(n->decimals);
  }
  if (const auto* s = std::get_if<std::string>(&v)) return "'" + *s + "'";
  return "(other)";
}

Outcome runWith(const Input& in, unsigned threads) {
  ScratchDir dir;
  TestRun run(threads);
  auto write = [&](int m) {
    std::vector<std::vector<Cell>> rows;
    for (const auto& row : in.cells[static_cast<std::size_t>(m - 1)]) {
      rows.emplace_back(row.begin(), row.end());
    }
    run.writeMatrix(m, in.columns, rows);
  };
  for (int m = 1; m <= in.matrices; ++m) {
    if (m != in.missing) write(m);
  }
  run.answer = [&](RunError& e) -> Value {
    if (e.fileName == "Matr" + std::to_string(in.missing) + ".dbf" && e.canRetry &&
        in.answer == Missing::Retry) {
      write(in.missing);
      return true;
    }
    if (e.canDefault) return false;
    run.ctx.errors.requestEnd(1);
    return false;
  };
  run.answers(Value{NumValue::int32(in.matrices)}, in.rows, in.cols);
  buildDivergenceTable(run.ctx, PairComputation::InMemory, in.budget);
  run.ctx.tables.closeAllTables();
  Outcome out{withoutDate(readBytes("iij.dbf")), {}, {}};
  for (const RunError& e : run.raised) out.messages.push_back(formatErrorMessage(e));
  for (const char* name : {"VCOUNT", "VRECNO", "V1", "V2", "N1", "N2", "VR", "VC", "H1", "H2",
                           "Q", "P", "I"}) {
    const Value* v = run.ctx.vars.find(name);
    out.variables.push_back(v ? text(*v) : std::string("(none)"));
  }
  return out;
}

TEST(ThreadedPairs, EveryThreadCountGivesTheOneThreadRun) {
  std::mt19937 rng(20261215);
  for (int i = 0; i < 150; ++i) {
    const Input in = randomInput(rng);
    const Outcome one = runWith(in, 1);
    for (unsigned threads : {2u, 7u}) {
      const Outcome many = runWith(in, threads);
      ASSERT_EQ(many.table, one.table) << "input " << i << ", " << threads << " threads";
      ASSERT_EQ(many.messages, one.messages) << "input " << i << ", " << threads << " threads";
      ASSERT_EQ(many.variables, one.variables) << "input " << i << ", " << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace zephranol::divergencetest
