// Pure arithmetic on numbers: the kind, width and decimals of every result.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "values/num_arith.h"

namespace zephranol {

namespace {

// Computes results for numbers already known to be numbers. Each operation picks exact 64-bit
// integer arithmetic or double arithmetic from its operand kinds, then passes the raw result on to
// be given a kind, width and decimals, mostly through integerResult and doubleResult. Integer
// results that outgrow 64 bits turn into doubles instead of wrapping. Comparison reduces integer
// cases to an order of -1, 0 or 1, which holds() turns into the answer. No state is kept between
// calls, and the one order that matters is the floating-point flag handling in naturalLog.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
// 2^63 is exact as a double while the largest 64-bit integer is not, so range checks use this
// value with a strict upper bound.
constexpr double kTwoTo63 = 9223372036854775808.0;

bool fitsInt32(std::int64_t v) { return v >= kInt32Min && v <= kInt32Max; }

std::uint16_t largerDecimals(const NumValue& a, const NumValue& b) {
  return a.decimals > b.decimals ? a.decimals : b.decimals;
}

// An integer against a double, exactly (no rounding of the integer).
int compareIntegerWithDouble(std::int64_t i, double x) {
  // These two tests must precede the cast below, because converting a double outside the 64-bit
  // range is undefined. Not-a-number would pass both, so callers filter it out first.
  if (x >= kTwoTo63) return -1;
  if (x < -kTwoTo63) return 1;
  double whole = std::trunc(x);
  auto w = static_cast<std::int64_t>(whole);
  if (i != w) return i < w ? -1 : 1;
  // With equal whole parts the fraction decides: 3 against 3.5 leaves 0.5 and gives -1, while -3
  // against -3.5 leaves -0.5 and gives 1.
  double fraction = x - whole;
  if (fraction > 0) return -1;
  if (fraction < 0) return 1;
  return 0;
}

bool holds(int order, CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return order == 0;
    case CompareOp::Less: return order < 0;
    case CompareOp::LessEqual: return order <= 0;
    case CompareOp::Greater: return order > 0;
    case CompareOp::GreaterEqual: return order >= 0;
  }
  return false;
}

NumValue minusInfinityLog() {
  return NumValue::dbl(-std::numeric_limits<double>::infinity(), kWideWidth,
                       kDefaultDecimals);
}

}  // namespace

NumValue doubleResult(double v, std::uint16_t decimals) {
  return NumValue::dbl(v, floatWidth(v), decimals);
}

NumValue integerResult(std::int64_t v) {
  if (fitsInt32(v)) return NumValue::int32(static_cast<std::int32_t>(v), arithmeticIntWidth(v));
  return NumValue::int64(v, longWidth(v));
}

NumValue addNumbers(const NumValue& a, const NumValue& b) {
  if (a.isInteger() && b.isInteger()) {
    std::int64_t sum;
    // The builtin reports overflow without undefined behaviour; the sum is then redone in double,
    // so the largest Int64 plus 1 becomes 9223372036854775808.0 with 0 decimals.
    if (__builtin_add_overflow(a.integer, b.integer, &sum)) {
      return doubleResult(static_cast<double>(a.integer) + static_cast<double>(b.integer), 0);
    }
    return integerResult(sum);
  }
  // The finer operand sets the format: 1.5 with one decimal plus 2.25 with two gives 3.75 with
  // two.
  return doubleResult(a.asDouble() + b.asDouble(), largerDecimals(a, b));
}

NumValue subtractNumbers(const NumValue& a, const NumValue& b) {
  if (a.isInteger() && b.isInteger()) {
    std::int64_t difference;
    if (__builtin_sub_overflow(a.integer, b.integer, &difference)) {
      return doubleResult(static_cast<double>(a.integer) - static_cast<double>(b.integer), 0);
    }
    return integerResult(difference);
  }
  return doubleResult(a.asDouble() - b.asDouble(), largerDecimals(a, b));
}

NumValue multiplyNumbers(const NumValue& a, const NumValue& b) {
  if (a.kind == NumKind::Int32 && b.kind == NumKind::Int32) {
    return integerResult(a.integer * b.integer);  // two 32-bit factors fit 64 bits
  }
  // Any pair with an Int64 or a Double is multiplied in double, so an integer product beyond 2^53
  // may be rounded.
  double p = a.asDouble() * b.asDouble();
  // Decimals add up as in written multiplication: 1.5 * 0.25 has 1 + 2 = 3 decimals, enough for
  // 0.375.
  auto d = static_cast<std::uint16_t>(a.decimals + b.decimals);
  if (d > 0 || a.kind == NumKind::Double || b.kind == NumKind::Double) {
    return doubleResult(p, d);
  }
  double truncated = std::trunc(p);
  // An Int64 factor can still give a small product: 3000000000 * 0 comes back as Int32. The width
  // here follows storedIntWidth, not the arithmeticIntWidth that integerResult uses.
  if (truncated >= static_cast<double>(kInt32Min) && truncated <= static_cast<double>(kInt32Max)) {
    auto v = static_cast<std::int64_t>(truncated);
    return NumValue::int32(static_cast<std::int32_t>(v), storedIntWidth(v));
  }
  // The upper bound is strict because 2^63 itself does not fit the cast.
  if (truncated >= -kTwoTo63 && truncated < kTwoTo63) {
    auto v = static_cast<std::int64_t>(truncated);
    return NumValue::int64(v, longWidth(v));
  }
  return doubleResult(p, kDefaultDecimals);
}

bool isZeroDivisor(const NumValue& divisor) {
  return divisor.isInteger() ? divisor.integer == 0 : divisor.real == 0.0;
}

NumValue divideNumbers(const NumValue& a, const NumValue& b) {
  return doubleResult(a.asDouble() / b.asDouble(), kDefaultDecimals);
}

NumValue negateNumber(const NumValue& a) {
  switch (a.kind) {
    case NumKind::Int32:
      // The smallest Int32 has no positive counterpart in 32 bits, so -(-2147483648) widens to
      // Int64.
      if (a.integer == kInt32Min) return NumValue::int64(-kInt32Min, longWidth(-kInt32Min));
      return NumValue::int32(static_cast<std::int32_t>(-a.integer), arithmeticIntWidth(-a.integer));
    case NumKind::Int64:
      // Negating the smallest Int64 would overflow, so the result is the double 2^63, which is
      // exact.
      if (a.integer == kInt64Min) return NumValue::dbl(kTwoTo63, floatWidth(kTwoTo63), 0);
      return NumValue::int64(-a.integer, longWidth(-a.integer));
    case NumKind::Double:
      break;
  }
  return doubleResult(-a.real, a.decimals);
}

bool compareNumbers(const NumValue& a, const NumValue& b, CompareOp op) {
  if (a.isInteger() && b.isInteger()) {
    // Integers are compared as integers; through double, 2^53 and 2^53 + 1 would look equal.
    int order = a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    return holds(order, op);
  }
  if (a.isInteger()) {
    if (std::isnan(b.real)) return false;
    return holds(compareIntegerWithDouble(a.integer, b.real), op);
  }
  if (b.isInteger()) {
    if (std::isnan(a.real)) return false;
    // The helper takes the integer first, so its answer is negated to restore operand order: 2.5 <
    // 3 gets 1 for 3 against 2.5, then -1, and Less holds.
    return holds(-compareIntegerWithDouble(b.integer, a.real), op);
  }
  // Doubles use the language operators directly, since an order number has no value that stands
  // for "unordered".
  switch (op) {
    case CompareOp::Equal: return a.real == b.real;
    case CompareOp::Less: return a.real < b.real;
    case CompareOp::LessEqual: return a.real <= b.real;
    case CompareOp::Greater: return a.real > b.real;
    case CompareOp::GreaterEqual: return a.real >= b.real;
  }
  return false;
}

NumValue naturalLog(const NumValue& a) {
  double x = a.asDouble();
  if (x <= 0) return minusInfinityLog();
  // The logarithm of a positive finite number raises none of the flags
  // below (its result is finite and never subnormal), so the costly flag
  // handling is kept for infinity and not-a-number.
  if (x < std::numeric_limits<double>::infinity()) {
    return doubleResult(std::log(x), kDefaultDecimals);
  }
  // The platform reports its faults through the floating-point flags: a
  // domain or pole fault means minus infinity, overflow or underflow 0.0.
  std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  // The call must sit between clearing and testing the flags, or older faults would be taken for
  // its own. Positive infinity raises none and stays infinity.
  double r = std::log(x);
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  if (raised & (FE_INVALID | FE_DIVBYZERO)) return minusInfinityLog();
  if (raised) return NumValue::dbl(0.0, floatWidth(0.0), kDefaultDecimals);
  return doubleResult(r, kDefaultDecimals);
}

}  // namespace zephranol
