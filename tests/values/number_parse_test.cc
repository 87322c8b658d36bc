// Reading numbers from text: values, kinds and the widths the text implies.
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "values/number_text.h"

namespace zephranol {
namespace {

// Table rows feed text to textToNumber, which has to work out the format from the text alone. The
// standalone tests call parseNumberText for the integer limit and fieldTextToNumber, where the
// caller supplies length and decimals.
struct ParseCase {
  std::string text;
  NumValue expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row shows its text and
// expected value.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << '"' << c.text << "\" as ";
  PrintTo(c.expected, out);
}

class TextToNumberTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToNumberTable, GivesValueAndFormat) {
  EXPECT_EQ(textToNumber(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Widths count characters, not digits: "  -3.25" has 4 before the point and 2 after, and "12x.45"
// counts the x for 3. Empty text still gets width 10.
INSTANTIATE_TEST_SUITE_P(
    Examples, TextToNumberTable,
    ::testing::Values(ParseCase{"", NumValue::int32(0, 10)},
                      ParseCase{"  -3.25", NumValue::dbl(-3.25, 4, 2)},
                      ParseCase{"12", NumValue::int32(12, 2)},
                      ParseCase{"34 1", NumValue::int32(34, 4)},
                      ParseCase{"  7", NumValue::int32(7, 3)},
                      ParseCase{"1.5x", NumValue::dbl(1.5, 1, 2)},
                      ParseCase{"12x.45", NumValue::dbl(12, 3, 2)},
                      ParseCase{"abc", NumValue::int32(0, 3)},
                      ParseCase{"-.5", NumValue::dbl(-0.5, 2, 1)},
                      ParseCase{"+8", NumValue::int32(8, 2)},
                      ParseCase{"4294967296", NumValue::int64(4294967296LL, 10)},
                      ParseCase{"99999999999999999999", NumValue::dbl(1e20, 20, 0)}),
    [](const auto& info) { return testsupport::textName(info.param.text); });

TEST(ParseNumberText, SwitchesToDoubleBeyondSixtyFourBits) {
  ParsedNumber fits = parseNumberText("9223372036854775807");
  EXPECT_FALSE(fits.isDouble);
  EXPECT_EQ(fits.integer, 9223372036854775807LL);
  // This value would fit in 64 bits, yet it becomes a double; being a power of two, it compares
  // exactly.
  ParsedNumber beyond = parseNumberText("-9223372036854775808");
  EXPECT_TRUE(beyond.isDouble);
  EXPECT_EQ(beyond.real, -9223372036854775808.0);
}

TEST(FieldTextToNumber, FollowsTheFieldFormat) {
  EXPECT_EQ(fieldTextToNumber("       188.72187554", 19, 8), NumValue::dbl(188.72187554, 10, 8));
  // Unreadable or blank fields give zero but keep the field's format: 19 - 8 - 1 for the point
  // leaves 10.
  EXPECT_EQ(fieldTextToNumber("*******************", 19, 8), NumValue::dbl(0.0, 10, 8));
  EXPECT_EQ(fieldTextToNumber("                   ", 19, 8), NumValue::dbl(0.0, 10, 8));
  EXPECT_EQ(fieldTextToNumber("    12", 6, 0), NumValue::int32(12, 6));
  // A point in the text makes a double even when the field has no decimals.
  EXPECT_EQ(fieldTextToNumber(" 1.5", 4, 0), NumValue::dbl(1.5, 4, 0));
}

}  // namespace
}  // namespace zephranol
