// Fixed-width rendering: the documented renderings, own text forms, and the
// round trip through a numeric field of length 19 with 8 decimals.
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "values/number_text.h"

namespace zephranol {
namespace {

struct RenderCase {
  NumValue value;
  int size;
  int decimals;
  int leadingSpaces;
  std::string rest;  // empty: all asterisks
  bool success;
};

NumValue i32(std::int32_t v) { return NumValue::int32(v); }
NumValue dbl(double v) { return NumValue::dbl(v, 10, 2); }

void PrintTo(const RenderCase& c, std::ostream* out) {
  PrintTo(c.value, out);
  *out << " in " << c.size << '.' << c.decimals;
}

// The value as %.17g gives, so that near values still differ.
std::string valueName(const NumValue& n) {
  if (n.kind != NumKind::Double) return testsupport::textName(std::to_string(n.integer));
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", n.real);
  return testsupport::textName(text);
}

class RenderTable : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTable, GivesTheDocumentedText) {
  const RenderCase& c = GetParam();
  std::string expected = c.success ? std::string(static_cast<std::size_t>(c.leadingSpaces), ' ') + c.rest
                                   : std::string(static_cast<std::size_t>(c.size), '*');
  RenderedNumber r = renderNumber(c.value, c.size, c.decimals);
  EXPECT_EQ(r.text, expected);
  EXPECT_EQ(r.success, c.success);
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Renderings, RenderTable,
    ::testing::Values(
        RenderCase{i32(1), 10, 0, 9, "1", true},
        RenderCase{i32(0), 19, 8, 9, "0.00000000", true},
        RenderCase{i32(-1), 19, 8, 8, "-1.00000000", true},
        RenderCase{i32(123456), 6, 0, 0, "123456", true},
        RenderCase{i32(1234567), 6, 0, 0, "", false},
        RenderCase{i32(-123456), 6, 0, 0, "", false},
        RenderCase{dbl(1234.56789012345), 19, 8, 6, "1234.56789012", true},
        RenderCase{dbl(188.72187554), 19, 8, 7, "188.72187554", true},
        RenderCase{dbl(2.0 / 3.0), 19, 8, 9, "0.66666667", true},
        RenderCase{dbl(123456789.12345679), 19, 8, 1, "123456789.12345680", true},
        RenderCase{dbl(9999999999.999998), 19, 8, 0, "9999999999.99999800", true},
        RenderCase{dbl(1e10), 19, 8, 0, "", false},
        RenderCase{dbl(-kInf), 19, 8, 0, "", false},
        RenderCase{dbl(kNaN), 19, 8, 0, "", false},
        RenderCase{dbl(2.675), 5, 2, 1, "2.68", true},
        RenderCase{dbl(1.005), 5, 2, 1, "1.01", true},
        RenderCase{dbl(0.125), 5, 2, 1, "0.13", true},
        RenderCase{dbl(4.35), 4, 1, 1, "4.4", true},
        RenderCase{dbl(99.995), 6, 2, 0, "100.00", true},
        RenderCase{dbl(-0.005), 6, 2, 1, "-0.01", true},
        RenderCase{dbl(-0.004), 6, 2, 2, "0.00", true},
        RenderCase{dbl(9.999), 5, 2, 0, "10.00", true},
        RenderCase{dbl(9.999), 4, 2, 0, "", false},
        RenderCase{dbl(-9.999), 5, 2, 0, "", false},
        RenderCase{dbl(2.5), 10, 0, 9, "3", true},
        RenderCase{dbl(-2.5), 10, 0, 8, "-3", true},
        RenderCase{dbl(5e-9), 19, 8, 9, "0.00000001", true},
        RenderCase{dbl(1e-9), 19, 8, 9, "0.00000000", true},
        // Beyond the documented rows: the extremes of the integer kinds and
        // a layout without room for the integer digit.
        RenderCase{NumValue::int64(std::numeric_limits<std::int64_t>::min(), 20), 20, 0, 0,
                   "-9223372036854775808", true},
        RenderCase{dbl(0.5), 2, 2, 0, "", false},
        RenderCase{dbl(-0.0), 5, 2, 1, "0.00", true}),
    [](const auto& info) {
      const RenderCase& c = info.param;
      return valueName(c.value) + "_In" + std::to_string(c.size) + "_" + std::to_string(c.decimals);
    });

// The rule that looks past a 4: when the digit after the last one kept is 4
// and every digit after it up to the 16th significant one is 9, the 17th
// decides (2 or more rounds up). Each row was found by comparing the
// renderer with the double's exact decimal value taken to 16 significant
// digits and rounded half away from zero, and each changes its text when
// one part of the rule is changed: where the look starts and ends, the 9s
// it asks for, and the 17th digit's threshold. The digits the renderer
// generates are in the comments (k + 1 onwards).
INSTANTIATE_TEST_SUITE_P(
    LookingPastAFour, RenderTable,
    ::testing::Values(
        // 4 9...9 then 17th digit 9 or 8: up.
        RenderCase{dbl(1.15), 5, 1, 2, "1.2", true},    // 4 9x13 9
        RenderCase{dbl(0.415), 6, 2, 2, "0.42", true},  // 4 9x13 9
        RenderCase{dbl(0.099995), 8, 5, 1, "0.10000", true},  // carries over 9s
        RenderCase{dbl(0.051142545), 19, 8, 9, "0.05114255", true},
        RenderCase{dbl(0.017849805), 19, 8, 9, "0.01784981", true},
        // 17th digit 2: still up.
        RenderCase{dbl(0.595), 6, 2, 2, "0.60", true},  // 4 9x13 2
        RenderCase{dbl(-0.595), 6, 2, 1, "-0.60", true},
        RenderCase{dbl(0.0595), 6, 3, 1, "0.060", true},
        RenderCase{dbl(0.797049755), 19, 8, 9, "0.79704976", true},
        // 17th digit 1: down.
        RenderCase{dbl(8.665), 6, 2, 2, "8.66", true},    // 4 9x13 1
        RenderCase{dbl(8.2595), 7, 3, 2, "8.259", true},  // 4 9x11 1
        RenderCase{dbl(8.445817055), 19, 8, 9, "8.44581705", true},
        // A digit below 9 before the 17th ends the look: down.
        RenderCase{dbl(0.815), 6, 2, 2, "0.81", true},  // 4 9x12 8
        RenderCase{dbl(-0.815), 6, 2, 1, "-0.81", true},
        RenderCase{dbl(0.874465565), 19, 8, 9, "0.87446556", true}),
    [](const auto& info) {
      const RenderCase& c = info.param;
      return valueName(c.value) + "_In" + std::to_string(c.size) + "_" + std::to_string(c.decimals);
    });

TEST(RenderNumber, WidthNinetyNineAlwaysFails) {
  EXPECT_FALSE(renderNumber(NumValue::dbl(1.0, 99, 0), 10, 0).success);
}

TEST(NumberToText, UsesTheOwnFormat) {
  EXPECT_EQ(numberToText(NumValue::dbl(3.5, 10, 2)), "         3.50");
  EXPECT_EQ(numberToText(NumValue::int32(42)), "        42");
  EXPECT_EQ(numberToText(NumValue::dbl(1.5, 10, 8)).size(), 19u);
  EXPECT_EQ(numberToText(NumValue::int32(7, 6)), "     7");
  EXPECT_EQ(numberToText(NumValue::int32(7, 0)), "");
  EXPECT_EQ(numberToText(NumValue::dbl(-kInf, 20, 2)), std::string(23, '*'));
}

// Numbers below 10^7 written into N 19.8, read back as such a field reads
// them and written again give the same 19 characters.
TEST(RenderNumber, FieldRoundTripIsStable) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> magnitude(-7.0, 7.0);
  std::uniform_int_distribution<int> sign(0, 1);
  char first[19];
  char second[19];
  for (int i = 0; i < 200000; ++i) {
    double x = std::pow(10.0, magnitude(random)) * (sign(random) ? -1.0 : 1.0);
    if (i % 4 == 0) x = std::round(x * 1e8) / 1e8;  // values that came from such a field
    ASSERT_TRUE(renderNumber(NumValue::dbl(x, 10, 8), 19, 8, first)) << x;
    NumValue back = fieldTextToNumber(std::string_view(first, 19), 19, 8);
    ASSERT_TRUE(renderNumber(back, 19, 8, second));
    ASSERT_EQ(std::string(first, 19), std::string(second, 19)) << "value " << x;
  }
}

}  // namespace
}  // namespace zephranol
