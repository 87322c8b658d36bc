// The divergence kernel's two forms compared bit for bit: the plain double
// loop (in memory, and cut into the blocks the worker threads take) against
// the value operators the step-by-step computation uses. Comparing the sums
// as written to a table (8 decimals of I x 1000) would let an operation done
// in another order through; the bits do not.
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/base_errors.h"
#include "core/error_channel.h"
#include "core/run_error.h"
#include "divergence/divergence_kernel.h"
#include "support/recording_handler.h"
#include "values/num_arith.h"
#include "values/width_rules.h"

namespace zephranol {
namespace {

// A matrix as the decoder leaves it: the cells, the running totals row by
// row from the integer 0, and a zero of an integer field past the end.
DecodedMatrix matrixOf(std::uint32_t rows, std::uint32_t cols, const std::vector<double>& cells) {
  DecodedMatrix m;
  m.recordCount = m.rows = rows;
  m.cols = cols;
  m.cells = cells;
  m.rowTotals.push_back(NumValue::int32(0));
  NumValue total = NumValue::int32(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      const double v = cells[std::size_t{r} * cols + c];
      total = addNumbers(total, NumValue::dbl(v, floatWidth(v), 0));
    }
    m.rowTotals.push_back(total);
  }
  for (std::uint32_t c = 0; c < cols; ++c) m.addBlank(NumValue::int32(0));
  return m;
}

std::uint64_t bitsOf(const Value& v) { return std::bit_cast<std::uint64_t>(std::get<NumValue>(v).real); }

struct Pair {
  DecodedMatrix a;
  DecodedMatrix b;
  std::uint32_t rows;
};

// Counts of all sizes, some with decimals, some zero in matrix c (a term of
// 0 x ln 0); matrix r without zeros, so that every term has a divisor.
Pair randomPair(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto rows = static_cast<std::uint32_t>(pick(1, 12));
  const auto cols = static_cast<std::uint32_t>(pick(1, 40));
  std::vector<double> qs;
  std::vector<double> ps;
  const int scale = pick(0, 3) == 0 ? 100000 : 999;
  for (std::uint32_t k = 0; k < rows * cols; ++k) {
    // The first cell is never 0, so that no total is.
    double q = k > 0 && pick(0, 9) == 0 ? 0 : pick(1, scale);
    double p = pick(1, scale);
    if (pick(0, 3) == 0) q += pick(0, 99) / 100.0;
    if (pick(0, 3) == 0) p += pick(1, 99) / 100.0;
    qs.push_back(q);
    ps.push_back(p);
  }
  return {matrixOf(rows, cols, qs), matrixOf(rows, cols, ps), static_cast<std::uint32_t>(pick(1, rows))};
}

TEST(DivergenceKernel, PlainLoopGivesTheBitsOfTheValueOperators) {
  std::mt19937 rng(33);
  ErrorChannel errors;
  testsupport::RecordingHandler handler(errors);
  for (int i = 0; i < 2000; ++i) {
    const Pair pair = randomPair(rng);
    const std::optional<PairOutcome> fast = fastPair(errors, pair.a, pair.b, pair.rows);
    const std::optional<PairOutcome> general =
        generalPair(errors, pair.a, pair.b, pair.rows, pair.a.totalOverRows(pair.rows),
                    pair.b.totalOverRows(pair.rows));
    ASSERT_TRUE(fast && general) << "pair " << i;
    ASSERT_TRUE(handler.raised.empty()) << "pair " << i;
    ASSERT_EQ(bitsOf(fast->sum), bitsOf(general->sum)) << "pair " << i;
    ASSERT_EQ(bitsOf(*fast->lastQ), bitsOf(*general->lastQ)) << "pair " << i;
    ASSERT_EQ(bitsOf(*fast->lastP), bitsOf(*general->lastP)) << "pair " << i;
  }
}

TEST(DivergenceKernel, BlocksAddedInTurnGiveTheBitsOfOneLoop) {
  // The worker threads add a pair's terms a block at a time into one sum.
  std::mt19937 rng(34);
  for (int i = 0; i < 500; ++i) {
    const Pair pair = randomPair(rng);
    const std::optional<PairTerms> terms = plainTerms(pair.a, pair.b, pair.rows);
    ASSERT_TRUE(terms);
    double whole = 0.0;
    ASSERT_TRUE(addTerms(terms->qs, terms->ps, 0, terms->count, whole));
    double blocks = 0.0;
    const std::size_t step = std::uniform_int_distribution<std::size_t>(1, 7)(rng);
    for (std::size_t from = 0; from < terms->count; from += step) {
      ASSERT_TRUE(addTerms(terms->qs, terms->ps, from, std::min(terms->count, from + step), blocks));
    }
    ASSERT_EQ(std::bit_cast<std::uint64_t>(blocks), std::bit_cast<std::uint64_t>(whole)) << i;
  }
}

TEST(DivergenceKernel, AZeroFrequencyInMatrixRIsLeftToTheValueOperators) {
  // A cell of 0 in matrix r with a total that is not 0: the plain loop
  // gives up at that term and the value operators report the division.
  const DecodedMatrix a = matrixOf(2, 2, {1, 2, 3, 4});
  const DecodedMatrix b = matrixOf(2, 2, {5, 0, 7, 8});
  ASSERT_TRUE(plainTerms(a, b, 2));
  double sum = 0.0;
  EXPECT_TRUE(addTerms(plainTerms(a, b, 2)->qs, plainTerms(a, b, 2)->ps, 0, 1, sum));
  EXPECT_FALSE(addTerms(plainTerms(a, b, 2)->qs, plainTerms(a, b, 2)->ps, 0, 4, sum));
  ErrorChannel errors;
  testsupport::RecordingHandler handler(errors);
  EXPECT_FALSE(fastPair(errors, a, b, 2));
  EXPECT_TRUE(handler.raised.empty()) << "the plain loop reports nothing";
  generalPair(errors, a, b, 2, a.totalOverRows(2), b.totalOverRows(2));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].subCode, base::kZeroDivisor) << formatErrorMessage(handler.raised[0]);
}

}  // namespace
}  // namespace zephranol
