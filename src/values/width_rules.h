// The width rules that give a number its display width when arithmetic, a
// conversion or a substitution produces it, and the run-wide decimals of
// quotients and logarithms.
#pragma once

#include <cstdint>

namespace zephranol {

// Decimals of every quotient and logarithm; the run never changes it.
inline constexpr int kDefaultDecimals = 2;

inline constexpr std::uint16_t kNarrowWidth = 10;
inline constexpr std::uint16_t kWideWidth = 20;

// Doubles: wide beyond ten integer digits or nine digits and a sign. A
// not-a-number fails both comparisons and so is narrow; infinities are wide.
constexpr std::uint16_t floatWidth(double v) {
  return (v > 9999999999.0 || v < -999999999.0) ? kWideWidth : kNarrowWidth;
}

// Int32 results of +, -, * and negation.
constexpr std::uint16_t arithmeticIntWidth(std::int64_t v) {
  return v < -999999999 ? kWideWidth : kNarrowWidth;
}

// Int32 values made by a conversion or substitution without a given width.
constexpr std::uint16_t storedIntWidth(std::int64_t v) {
  return (v >= 1000000000 || v <= -1000000000) ? kWideWidth : kNarrowWidth;
}

// Int64 results.
constexpr std::uint16_t longWidth(std::int64_t v) {
  return (v >= -999999999 && v <= 9999999999LL) ? kNarrowWidth : kWideWidth;
}

}  // namespace zephranol
