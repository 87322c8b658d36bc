// The arithmetic of one pair (matrix c measured against matrix r): the term
// Q × ln(Q ÷ P) ÷ ln 2 added to the running sum I, in the operations and the
// order the step-by-step computation uses, so that every way of computing a
// pair gives the same bits.
//
// Two forms over decoded matrices: a plain double loop for the usual pair,
// and the general form over values, which raises the zero-divisor error
// through the ErrorChannel exactly where the step-by-step computation does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/error_channel.h"
#include "core/value.h"
#include "divergence/matrix_cache.h"

namespace zephranol {

// The last values a pair leaves in its work variables.
struct PairOutcome {
  Value sum;  // I: the integer 0 until a term is added
  std::optional<Value> lastQ;
  std::optional<Value> lastP;
};

// I := I + (Q × ln(Q ÷ P)) ÷ ln 2, each operation as the value operators do
// it. False when the run is ending (an error handler asked for it).
bool addDivergenceTerm(ErrorChannel& errors, const Value& q, const Value& p, Value& sum);

// A plain pair's terms: the relative frequencies of matrix c and of matrix
// r over the pair's rows, count terms each, summed by the plain double loop.
struct PairTerms {
  const double* qs = nullptr;
  const double* ps = nullptr;
  std::size_t count = 0;
};

// The terms of the pair over the first `rowCount` rows of a (matrix c) and
// b (matrix r) when it is a plain pair: some rows and columns, both
// matrices with those rows and the same columns, and no zero total. Nothing
// otherwise: a pair of no terms, or one that generalPair must compute.
std::optional<PairTerms> plainTerms(const DecodedMatrix& a, const DecodedMatrix& b,
                                    std::uint32_t rowCount);

// The pair over the first `rowCount` rows of a (matrix c) and b (matrix r),
// both decoded with the same columns, from the relative frequencies each
// keeps. Nothing when some division would have a zero divisor: such a pair
// is computed by generalPair instead, which reports it. Nothing as well when
// a cancel ends the run meanwhile (errors is polled between blocks of terms).
// REQUIRES: rowCount <= a.rows, a.cols == b.cols.
std::optional<PairOutcome> fastPair(ErrorChannel& errors, const DecodedMatrix& a,
                                    const DecodedMatrix& b, std::uint32_t rowCount);

// The plain loop itself, shared by fastPair and the worker threads so that
// both give the same bits: adds the terms begin … end-1 of the relative
// frequencies qs (matrix c) and ps (matrix r) to sum, in order. False at a
// zero divisor (sum is then of no use).
bool addTerms(const double* qs, const double* ps, std::size_t begin, std::size_t end,
              double& sum);

// A pair's outcome from the sum of all its terms and its last two
// frequencies, as fastPair leaves it.
PairOutcome outcomeOfSum(double sum, double lastQ, double lastP);

// The same pair through the value operators; nothing when the run is ending.
std::optional<PairOutcome> generalPair(ErrorChannel& errors, const DecodedMatrix& a,
                                       const DecodedMatrix& b, std::uint32_t rowCount,
                                       const NumValue& n1, const NumValue& n2);

}  // namespace zephranol
