// The divergence term and the two ways of running it over a decoded pair.
#include "divergence/divergence_kernel.h"

#include <cmath>
#include <limits>

#include "values/num_arith.h"
#include "values/width_rules.h"

namespace zephranol {

namespace {

// ln of a quotient: the platform's log for the positive finite arguments
// that make up almost every term (it reports nothing for them), the value
// library's rule for everything else.
inline double termLog(double x) {
  if (x > 0 && x < std::numeric_limits<double>::infinity()) return std::log(x);
  return naturalLog(NumValue::dbl(x, floatWidth(x), kDefaultDecimals)).real;
}

double lnTwo() { return naturalLog(NumValue::int32(2)).real; }

Value cellValue(double v) { return Value{NumValue::dbl(v, floatWidth(v), 0)}; }

}  // namespace

bool addDivergenceTerm(ErrorChannel& errors, const Value& q, const Value& p, Value& sum) {
  std::optional<Value> ratio = numDivide(errors, q, p);
  if (!ratio) return false;
  // A substitute that is not a number passes on to the product, which
  // reports it.
  Value logarithm = isNumber(*ratio) ? Value{naturalLog(std::get<NumValue>(*ratio))} : *ratio;
  std::optional<Value> product = numMultiply(errors, q, logarithm);
  if (!product) return false;
  std::optional<Value> term = numDivide(errors, *product, Value{naturalLog(NumValue::int32(2))});
  if (!term) return false;
  std::optional<Value> next = numAdd(errors, sum, *term);
  if (!next) return false;
  sum = std::move(*next);
  return true;
}

std::optional<PairOutcome> fastPair(const DecodedMatrix& a, const DecodedMatrix& b,
                                    std::uint32_t rowCount, const NumValue& n1,
                                    const NumValue& n2) {
  PairOutcome outcome{Value{NumValue::int32(0)}, std::nullopt, std::nullopt};
  const std::uint32_t cols = a.cols;
  if (rowCount == 0 || cols == 0) return outcome;
  // Rows of b past its last record read as zeros: a zero divisor.
  if (rowCount > b.rows || isZeroDivisor(n1) || isZeroDivisor(n2)) return std::nullopt;
  const double total1 = n1.asDouble();
  const double total2 = n2.asDouble();
  const double ln2 = lnTwo();
  double sum = 0.0;  // the integer 0 plus the first term is that term
  double q = 0.0;
  double p = 0.0;
  for (std::uint32_t r = 0; r < rowCount; ++r) {
    const double* rowA = a.row(r);
    const double* rowB = b.row(r);
    for (std::uint32_t c = 0; c < cols; ++c) {
      q = rowA[c] / total1;
      p = rowB[c] / total2;
      if (p == 0.0) return std::nullopt;
      sum += (q * termLog(q / p)) / ln2;
    }
  }
  outcome.sum = Value{NumValue::dbl(sum, floatWidth(sum), kDefaultDecimals)};
  outcome.lastQ = Value{NumValue::dbl(q, floatWidth(q), kDefaultDecimals)};
  outcome.lastP = Value{NumValue::dbl(p, floatWidth(p), kDefaultDecimals)};
  return outcome;
}

std::optional<PairOutcome> generalPair(ErrorChannel& errors, const DecodedMatrix& a,
                                       const DecodedMatrix& b, std::uint32_t rowCount,
                                       const NumValue& n1, const NumValue& n2) {
  PairOutcome outcome{Value{NumValue::int32(0)}, std::nullopt, std::nullopt};
  const Value total1{n1};
  const Value total2{n2};
  for (std::uint32_t r = 0; r < rowCount; ++r) {
    for (std::uint32_t c = 0; c < a.cols; ++c) {
      Value cellB = r < b.rows ? cellValue(b.row(r)[c]) : Value{b.blankRow[c]};
      std::optional<Value> q = numDivide(errors, cellValue(a.row(r)[c]), total1);
      if (!q) return std::nullopt;
      outcome.lastQ = *q;
      std::optional<Value> p = numDivide(errors, cellB, total2);
      if (!p) return std::nullopt;
      outcome.lastP = *p;
      if (!addDivergenceTerm(errors, *q, *p, outcome.sum)) return std::nullopt;
    }
  }
  return outcome;
}

}  // namespace zephranol
