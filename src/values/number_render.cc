// The fixed-width number renderer.
//
// Integers are written digit by digit. Doubles are taken apart into integer
// part and fraction and their digits generated with double arithmetic, at
// most 16 significant digits; the digit after the last one kept decides the
// rounding, half away from zero. A 4 there is looked past, so that a double
// lying just below a decimal half (2.675 is 2.67499999999999982...) still
// rounds the way the decimal it was written as would. Nothing here
// allocates.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "values/number_text.h"

namespace zephranol {

namespace {

constexpr int kSignificantDigits = 16;
constexpr std::uint16_t kFailingWidth = 99;
// Added before taking a digit so that 0.3 * 10 counts as 3, not 2.
constexpr double kDigitNudge = 0.01;

bool fail(int size, char* out) {
  std::memset(out, '*', static_cast<std::size_t>(size));
  return false;
}

// std::modf for a finite x >= 0, without the library call: at and above
// 2^52 every double is whole; below, the conversion cuts the fraction off,
// and x - whole is exact (whole is at least half of x, or 0).
double splitWhole(double x, double* whole) {
  constexpr double kAllWhole = 4503599627370496.0;  // 2^52
  *whole = x < kAllWhole ? static_cast<double>(static_cast<std::int64_t>(x)) : x;
  return x - *whole;
}

int clampDigit(double d) {
  int digit = static_cast<int>(d);
  return digit > 9 ? 9 : digit;
}

// The next digit of a fraction: F := F * 10, the digit is its integer part
// and F keeps the rest.
int nextFractionDigit(double& fraction) {
  fraction *= 10.0;
  int digit = clampDigit(fraction);
  fraction -= digit;
  return digit;
}

bool renderInteger(std::int64_t n, int size, int decimals, int point, char* out) {
  std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  int pos = point - 1;
  do {
    if (pos < 0) return fail(size, out);
    out[pos--] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) {
    if (pos < 0) return fail(size, out);
    out[pos] = '-';
  }
  if (decimals > 0) {
    out[point] = '.';
    std::memset(out + point + 1, '0', static_cast<std::size_t>(decimals));
  }
  return true;
}

// Adds one unit at `from`, leftwards over the digits; a space reached by
// the carry becomes 1. Returns the leftmost digit it changed, or -1 when the
// carry passes position 0.
int roundUp(char* out, int from) {
  for (int p = from; p >= 0; --p) {
    char c = out[p];
    if (c == '.') continue;
    if (c == ' ') {
      out[p] = '1';
      return p;
    }
    if (c == '9') {
      out[p] = '0';
      continue;
    }
    out[p] = static_cast<char>(c + 1);
    return p;
  }
  return -1;
}

bool renderDouble(const NumValue& value, int size, int decimals, int point, char* out) {
  double x = value.real;
  if (!std::isfinite(x) || value.width == kFailingWidth) return fail(size, out);
  const bool negative = x < 0;
  double whole;
  double fraction = splitWhole(std::fabs(x), &whole);

  // Integer digits, right to left.
  int pos = point - 1;
  for (;;) {
    if (pos < 0) return fail(size, out);
    double t = whole / 10.0 + kDigitNudge;
    double tWhole;
    double tFraction = splitWhole(t, &tWhole);
    whole = tWhole;
    out[pos] = static_cast<char>('0' + clampDigit(tFraction * 10.0 + kDigitNudge));
    if (whole < 1) break;
    --pos;
  }
  int first = -1;  // first significant digit
  for (int p = pos; p < point; ++p) {
    if (out[p] != '0') {
      first = p;
      break;
    }
  }
  int significant = first < 0 ? 0 : point - first;
  if (decimals > 0) out[point] = '.';

  // Decimal digits, left to right, until the 16th significant one.
  int sixteenth = significant >= kSignificantDigits ? first + kSignificantDigits - 1 : -1;
  int next = decimals > 0 ? point + 1 : size;  // first position not generated
  while (sixteenth < 0 && next < size) {
    int digit = nextFractionDigit(fraction);
    out[next] = static_cast<char>('0' + digit);
    if (first < 0 && digit != 0) first = next;
    if (first >= 0 && ++significant == kSignificantDigits) sixteenth = next;
    ++next;
  }

  int roundFrom = size - 1;
  bool up;
  if (sixteenth >= 0) {
    // The 17th significant digit decides; everything after the 16th is 0.
    int seventeenth;
    if (sixteenth < point - 1) {
      seventeenth = out[sixteenth + 1] - '0';
    } else {
      seventeenth = nextFractionDigit(fraction);
    }
    for (int p = sixteenth + 1; p < size; ++p) {
      if (out[p] != '.') out[p] = '0';
    }
    up = seventeenth >= 5;
    roundFrom = sixteenth;
  } else if (significant == 0) {
    up = nextFractionDigit(fraction) >= 5;
  } else {
    int d1 = nextFractionDigit(fraction);
    up = d1 >= 5;
    if (d1 == 4) {
      // d1 is the significant digit k + 1; look on up to the 17th.
      for (int s = significant + 2; s <= kSignificantDigits + 1; ++s) {
        int digit = nextFractionDigit(fraction);
        if (s <= kSignificantDigits) {
          if (digit != 9) break;
        } else {
          up = digit >= 2;
        }
      }
    }
  }
  if (up) {
    int changed = roundUp(out, roundFrom);
    if (changed < 0) return fail(size, out);
    if (first < 0 || changed < first) first = changed;
  }

  if (negative && first >= 0) {
    int signPos = first < point ? first - 1 : point - 2;
    if (signPos < 0) return fail(size, out);
    out[signPos] = '-';
  }
  return true;
}

}  // namespace

bool renderNumber(const NumValue& value, int size, int decimals, char* out) {
  if (size <= 0) return false;
  if (decimals < 0) decimals = 0;
  const int point = decimals > 0 ? size - decimals - 1 : size;
  if (point - 1 < 0) return fail(size, out);
  std::memset(out, ' ', static_cast<std::size_t>(size));
  if (value.isInteger()) return renderInteger(value.integer, size, decimals, point, out);
  return renderDouble(value, size, decimals, point, out);
}

RenderedNumber renderNumber(const NumValue& value, int size, int decimals) {
  RenderedNumber r;
  if (size < 0) size = 0;
  r.text.assign(static_cast<std::size_t>(size), ' ');
  r.success = renderNumber(value, size, decimals, r.text.data());
  return r;
}

namespace {
constexpr int kMaxOwnWidth = 90;
int ownDecimals(const NumValue& value) { return value.isInteger() ? 0 : value.decimals; }
}  // namespace

int numberTextLength(const NumValue& value) {
  int w = value.width > kMaxOwnWidth ? kMaxOwnWidth : value.width;
  int d = ownDecimals(value);
  return d > 0 ? w + d + 1 : w;
}

void numberToText(const NumValue& value, char* out) {
  const int size = numberTextLength(value);
  if (size > 0) renderNumber(value, size, ownDecimals(value), out);
}

std::string numberToText(const NumValue& value) {
  std::string text(static_cast<std::size_t>(numberTextLength(value)), ' ');
  numberToText(value, text.data());
  return text;
}

}  // namespace zephranol
