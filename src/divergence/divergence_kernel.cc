// The divergence term and the two ways of running it over a decoded pair.
#include "divergence/divergence_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "values/num_arith.h"
#include "values/width_rules.h"

namespace zephranol {

namespace {

// Terms between two looks for a cancel: a few microseconds of work.
constexpr std::size_t kTermsPerPoll = 4096;

// ln of a quotient: the platform's log for the positive finite arguments
// that make up almost every term (it reports nothing for them), the value
// library's rule for everything else.
inline double termLog(double x) {
  if (x > 0 && x < std::numeric_limits<double>::infinity()) return std::log(x);
  return naturalLog(NumValue::dbl(x, floatWidth(x), kDefaultDecimals)).real;
}

// ln 2 as each term takes it; the same value every time, so taken once.
double lnTwo() {
  static const double value = naturalLog(NumValue::int32(2)).real;
  return value;
}

Value cellValue(double v) { return Value{NumValue::dbl(v, floatWidth(v), 0)}; }

}  // namespace

bool addDivergenceTerm(ErrorChannel& errors, const Value& q, const Value& p, Value& sum) {
  std::optional<Value> ratio = evalDivide(errors, q, p);
  if (!ratio) return false;
  // A substitute that is not a number passes on to the product, which
  // reports it.
  Value logarithm = isNumber(*ratio) ? Value{naturalLog(std::get<NumValue>(*ratio))} : *ratio;
  std::optional<Value> product = evalMultiply(errors, q, logarithm);
  if (!product) return false;
  std::optional<Value> term = evalDivide(errors, *product, Value{naturalLog(NumValue::int32(2))});
  if (!term) return false;
  std::optional<Value> next = evalAdd(errors, sum, *term);
  if (!next) return false;
  sum = std::move(*next);
  return true;
}

std::optional<PairTerms> plainTerms(const DecodedMatrix& a, const DecodedMatrix& b,
                                    std::uint32_t rowCount) {
  if (rowCount == 0 || a.cols == 0 || a.cols != b.cols) return std::nullopt;
  // Rows of b past its last record read as zeros: a zero divisor.
  if (rowCount > a.rows || rowCount > b.rows) return std::nullopt;
  const std::vector<double>& qs = a.frequencies(rowCount);
  const std::vector<double>& ps = b.frequencies(rowCount);
  if (qs.empty() || ps.empty()) return std::nullopt;  // a zero total
  return PairTerms{qs.data(), ps.data(), qs.size()};
}

std::optional<PairOutcome> fastPair(ErrorChannel& errors, const DecodedMatrix& a,
                                    const DecodedMatrix& b, std::uint32_t rowCount) {
  PairOutcome outcome{Value{NumValue::int32(0)}, std::nullopt, std::nullopt};
  if (rowCount == 0 || a.cols == 0) return outcome;
  const std::optional<PairTerms> terms = plainTerms(a, b, rowCount);
  if (!terms) return std::nullopt;
  double sum = 0.0;  // the integer 0 plus the first term is that term
  for (std::size_t block = 0; block < terms->count; block += kTermsPerPoll) {
    errors.pollCancel();
    if (errors.endRequested()) return std::nullopt;
    const std::size_t end = std::min(terms->count, block + kTermsPerPoll);
    if (!addTerms(terms->qs, terms->ps, block, end, sum)) return std::nullopt;
  }
  return outcomeOfSum(sum, terms->qs[terms->count - 1], terms->ps[terms->count - 1]);
}

bool addTerms(const double* qs, const double* ps, std::size_t begin, std::size_t end,
              double& sum) {
  const double ln2 = lnTwo();
  for (std::size_t k = begin; k < end; ++k) {
    const double q = qs[k];
    const double p = ps[k];
    if (p == 0.0) return false;
    sum += (q * termLog(q / p)) / ln2;
  }
  return true;
}

PairOutcome outcomeOfSum(double sum, double lastQ, double lastP) {
  return PairOutcome{Value{NumValue::dbl(sum, floatWidth(sum), kDefaultDecimals)},
                     Value{NumValue::dbl(lastQ, floatWidth(lastQ), kDefaultDecimals)},
                     Value{NumValue::dbl(lastP, floatWidth(lastP), kDefaultDecimals)}};
}

std::optional<PairOutcome> generalPair(ErrorChannel& errors, const DecodedMatrix& a,
                                       const DecodedMatrix& b, std::uint32_t rowCount,
                                       const NumValue& n1, const NumValue& n2) {
  PairOutcome outcome{Value{NumValue::int32(0)}, std::nullopt, std::nullopt};
  const Value total1{n1};
  const Value total2{n2};
  for (std::uint32_t r = 0; r < rowCount; ++r) {
    errors.pollCancel();
    if (errors.endRequested()) return std::nullopt;
    for (std::uint32_t c = 0; c < a.cols; ++c) {
      Value cellB = r < b.rows ? cellValue(b.row(r)[c]) : Value{b.blankValue(c)};
      std::optional<Value> q = evalDivide(errors, cellValue(a.row(r)[c]), total1);
      if (!q) return std::nullopt;
      outcome.lastQ = *q;
      std::optional<Value> p = evalDivide(errors, cellB, total2);
      if (!p) return std::nullopt;
      outcome.lastP = *p;
      if (!addDivergenceTerm(errors, *q, *p, outcome.sum)) return std::nullopt;
    }
  }
  return outcome;
}

}  // namespace zephranol
