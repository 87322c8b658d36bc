// Reading numbers from text: the parser of numeric field text and node
// numbers, and the formats a parsed text gives its number.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "values/char_classes.h"
#include "values/number_text.h"
#include "values/width_rules.h"

namespace zephranol {

namespace {

// The largest v for which v * 10 + 7 still fits 64 bits.
constexpr std::int64_t kAccumulatorLimit = 922337203685477580LL;
// 922337203685477580 * 10 + 7 is exactly the largest 64-bit integer; a final digit of 8 would
// overflow.
constexpr int kLastFittingDigit = 7;
constexpr int kMaxExactPowerOfTen = 15;
constexpr int kMaxWidth = 99;
constexpr int kMaxNarrowPositions = 10;

constexpr std::array<double, kMaxExactPowerOfTen + 1> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};


double powerOfTen(int n) {
  return n <= kMaxExactPowerOfTen ? kPowersOfTen[static_cast<std::size_t>(n)]
                                  : std::pow(10.0, n);
}

bool fitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Reads blanks, a sign, then digits in one pass, gathering all digits as one whole number and
// scaling at the end. "-12.50" collects 1250 with two decimals and three positions, and yields
// -1250 / 100 = -12.5.
ParsedNumber parseNumberText(std::string_view text) {
  ParsedNumber r;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && isTextBlank(text[i])) ++i;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    r.negative = text[i] == '-';
    ++i;
  }
  // Leading blanks and the sign count as positions, so "  -12" has 3 + 2 = 5.
  int positions = static_cast<int>(i);
  std::int64_t v = 0;
  double d = 0.0;
  bool inDouble = false;
  bool pointSeen = false;
  int parsedDecimals = 0;
  for (; i < n; ++i) {
    char c = text[i];
    if (isDigit(c)) {
      int digit = c - '0';
      if (inDouble) {
        d = d * 10.0 + digit;
      } else if (v < kAccumulatorLimit || (v == kAccumulatorLimit && digit <= kLastFittingDigit)) {
        v = v * 10 + digit;
      } else {
        inDouble = true;
        // The switch to double happens once, at the first digit that no longer fits, and later
        // digits continue there: 9223372036854775808 changes over at its final 8.
        d = static_cast<double>(v) * 10.0 + digit;
      }
      if (pointSeen) {
        ++parsedDecimals;
      } else {
        ++positions;
      }
    } else if (c == '.' && !pointSeen) {
      // A second point fails this test and ends the digits: "1.2.3" is 1.2, and the remaining ".3"
      // adds two to the decimals.
      pointSeen = true;
    } else {
      break;
    }
  }
  int trailingDecimals = 0;
  if (i < n) {
    // The rest only widens the format: integer positions up to a point,
    // decimals after it.
    if (pointSeen) {
      trailingDecimals = static_cast<int>(n - i);
    } else {
      std::size_t j = i;
      while (j < n && text[j] != '.') ++j;
      positions += static_cast<int>(j - i);
      if (j < n) {
        // A point found beyond foreign characters makes the number a double, though the digits
        // after it are not read: "12AB.5" is 12.0 with four positions and one decimal.
        pointSeen = true;
        trailingDecimals = static_cast<int>(n - j - 1);
      }
    }
  }
  if (pointSeen || inDouble) {
    double value = inDouble ? d : static_cast<double>(v);
    if (r.negative) value = -value;
    r.isDouble = true;
    r.real = value / powerOfTen(parsedDecimals);
  } else {
    // Negation cannot overflow, as v lies between 0 and the largest 64-bit integer.
    r.integer = r.negative ? -v : v;
  }
  r.integerPositions = positions;
  r.decimals = parsedDecimals + trailingDecimals;
  return r;
}

NumValue textToNumber(std::string_view text) {
  ParsedNumber p = parseNumberText(text);
  const int w = p.integerPositions;
  const int decimals = p.decimals;
  int width;
  if (w > kMaxNarrowPositions) {
    width = p.isDouble ? floatWidth(p.real) : longWidth(p.integer);
  } else if (decimals == 0) {
    width = static_cast<int>(text.size());
  } else if (w == 0) {
    // A text such as ".5" has no integer position but still gets a width of 1.
    width = 1;
  } else if (w == 1 && (p.isDouble ? p.real < 0 : p.integer < 0)) {
    // "-.5" counts only its sign, so it is widened to 2, the same width "-0.5" gets.
    width = 2;
  } else {
    width = w;
  }
  // Empty text arrives here with width 0 and takes the default width for the value 0.
  const bool defaultWidth = width == 0 || width > kMaxWidth;
  if (p.isDouble) {
    auto wd = defaultWidth ? floatWidth(p.real) : static_cast<std::uint16_t>(width);
    return NumValue::dbl(p.real, wd, static_cast<std::uint16_t>(decimals));
  }
  if (fitsInt32(p.integer)) {
    auto wd = defaultWidth ? storedIntWidth(p.integer) : static_cast<std::uint16_t>(width);
    return NumValue::int32(static_cast<std::int32_t>(p.integer), wd);
  }
  auto wd = defaultWidth ? longWidth(p.integer) : static_cast<std::uint16_t>(width);
  return NumValue::int64(p.integer, wd);
}

NumValue fieldTextToNumber(std::string_view text, int length, int decimals) {
  ParsedNumber p = parseNumberText(text);
  if (decimals > 0) {
    double v = p.isDouble ? p.real : static_cast<double>(p.integer);
    // The width covers the integer part alone: length 8 with 2 decimals leaves 8 - 2 - 1 = 5, one
    // position going to the point. Length must therefore exceed decimals, or the unsigned cast
    // wraps.
    return NumValue::dbl(v, static_cast<std::uint16_t>(length - decimals - 1),
                         static_cast<std::uint16_t>(decimals));
  }
  auto width = static_cast<std::uint16_t>(length);
  // A point in the text of a field without decimals keeps its fraction in the value: "1.5" stays
  // 1.5, with 0 decimals in the format.
  if (p.isDouble) return NumValue::dbl(p.real, width, 0);
  if (fitsInt32(p.integer)) return NumValue::int32(static_cast<std::int32_t>(p.integer), width);
  return NumValue::int64(p.integer, width);
}

}  // namespace zephranol
