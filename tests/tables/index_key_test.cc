// Key bytes and key formats of the ordering index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tables/index_key.h"

namespace zephranol {
namespace {

// Checks the bytes ordering keys are stored as and the format chosen from a sample value. keyBytes
// turns a value and a format into a string of the format's length, whose plain byte order has to
// match the order of the values. keyFormatFor picks type, length and decimals from a probe value,
// or reports why it cannot.
const IndexKeyFormat kTenDigits{IndexKeyType::Numeric, 10, 0};

TEST(IndexKeyBytes, NegativeNumbersTurnEveryDigitAround) {
  // A digit c of a negative number becomes the byte 0x5C - c: '0' (0x30) gives 0x2C and '3' (0x33)
  // gives 0x29. Turned digits stay below '0', so negatives sort before zero, and a larger
  // magnitude gives smaller bytes.
  EXPECT_EQ(keyBytes(NumValue::int32(-3), kTenDigits), std::string(9, '\x2C') + "\x29");
  EXPECT_EQ(keyBytes(NumValue::int32(-12), kTenDigits), std::string(8, '\x2C') + "\x2B\x2A");
  EXPECT_EQ(keyBytes(NumValue::int32(0), kTenDigits), std::string(10, '0'));
}

TEST(IndexKeyBytes, ByteOrderFollowsNumericOrder) {
  const IndexKeyFormat twoDecimals{IndexKeyType::Numeric, 8, 2};
  const std::vector<double> ascending = {-1000.5, -999.99, -12.0, -3.25, -0.01,
                                         0.0,     0.01,    7.5,   42.0};
  std::vector<std::string> keys;
  for (double v : ascending) keys.push_back(keyBytes(NumValue::dbl(v, 5, 2), twoDecimals));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // A sorted list may still hold equal keys, so neighbours such as -0.01 and 0.0 must also differ.
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  // The digits of 00003.25 are turned, but the decimal point keeps its byte.
  EXPECT_EQ(keys[3], std::string("\x2C\x2C\x2C\x2C\x29.\x2A\x27", 8));  // -3.25
}

TEST(IndexKeyFormats, FollowTheProbeValue) {
  struct Case {
    Value probe;
    KeyFormatProblem problem;
    IndexKeyType type;
    std::uint16_t length;
    std::uint16_t decimals;
  };
  // A numeric length counts the point: 10 places before it, 1 for it and 8 after it give 19. Text
  // takes its own length, cut at 256.
  const std::vector<Case> cases = {
      {NumValue::int32(0, 10), KeyFormatProblem::None, IndexKeyType::Numeric, 10, 0},
      {NumValue::dbl(0, 10, 8), KeyFormatProblem::None, IndexKeyType::Numeric, 19, 8},
      {std::string("abc"), KeyFormatProblem::None, IndexKeyType::Character, 3, 0},
      {std::string(300, 'x'), KeyFormatProblem::None, IndexKeyType::Character, 256, 0},
      {DateValue{"20240102"}, KeyFormatProblem::None, IndexKeyType::Date, 8, 0},
      {true, KeyFormatProblem::None, IndexKeyType::Logical, 1, 0},
      {std::string(), KeyFormatProblem::EmptyKey, IndexKeyType::Character, 0, 0},
      {NoValue{}, KeyFormatProblem::WrongType, IndexKeyType::Numeric, 0, 0},
  };
  for (const Case& c : cases) {
    IndexKeyFormat f;
    EXPECT_EQ(keyFormatFor(c.probe, f), c.problem);
    // An empty key still sets type and length 0, so it is compared below; after a wrong type the
    // format is not looked at.
    if (c.problem == KeyFormatProblem::WrongType) continue;
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.length, c.length);
    EXPECT_EQ(f.decimals, c.decimals);
  }
}

TEST(IndexKeyBytes, TextDateAndLogicalKeys) {
  EXPECT_EQ(keyBytes(std::string("ab"), {IndexKeyType::Character, 4, 0}), "ab  ");
  EXPECT_EQ(keyBytes(std::string("abcdef"), {IndexKeyType::Character, 4, 0}), "abcd");
  EXPECT_EQ(keyBytes(DateValue{"20240102"}, {IndexKeyType::Date, 8, 0}), "20240102");
  EXPECT_EQ(keyBytes(false, {IndexKeyType::Logical, 1, 0}), "F");
  EXPECT_EQ(keyBytes(true, {IndexKeyType::Logical, 1, 0}), "T");
}

}  // namespace
}  // namespace zephranol
