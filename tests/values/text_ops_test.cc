// Text operations on byte strings.
#include <gtest/gtest.h>

#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {
namespace {

// Checks byte-string helpers whose positions start at 1 and whose search returns 0 for no match.
// Search results feed straight into substring, so its handling of odd starts and counts matters.
TEST(TextOps, Trimming) {
  EXPECT_EQ(trimLeft(numberToText(NumValue::dbl(3.5, 10, 2))), "3.50");
  EXPECT_EQ(trimLeft(" \t\r\n "), "");
  EXPECT_EQ(trimLeft(" \tx "), "x ");
  // Unlike trimLeft, trimRight removes only spaces here; a trailing tab or newline stays.
  EXPECT_EQ(trimRight("a\t "), "a\t");
  EXPECT_EQ(trimRight("a\n"), "a\n");
}

TEST(TextOps, Substring) {
  struct Case {
    std::string text;
    std::int64_t start;
    std::optional<std::int64_t> count;
    std::string expected;
  };
  // A start of 0 acts like 1, and negative starts count from the end: -2 in "abcdef" gives "ef",
  // while -9 in "abc" stops at the first byte.
  const Case cases[] = {
      {"abc", 1, 0, ""},          {"abc", 1, -1, ""},      {"a", 2, std::nullopt, ""},
      {"abc", 0, std::nullopt, "abc"}, {"abcdef", 2, 3, "bcd"}, {"abcdef", -2, std::nullopt, "ef"},
      {"abc", -9, 2, "ab"},       {"abc", 4, std::nullopt, ""}, {"abc", 2, 99, "bc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substring(c.text, c.start, c.count), c.expected) << c.text << " from " << c.start;
  }
}

TEST(TextOps, FindAndContain) {
  EXPECT_EQ(findText(" ", "12 34"), 3);
  EXPECT_EQ(findText(" ", "1234"), 0);
  EXPECT_EQ(findText("", "1234"), 0);
  EXPECT_EQ(findText("12345", "1234"), 0);
  // With no space found, the count is 0 - 1 = -1, giving empty text; below, the start is 0 + 1,
  // giving everything.
  EXPECT_EQ(substring("1234", 1, findText(" ", "1234") - 1), "");
  EXPECT_EQ(substring("1234", findText(" ", "1234") + 1), "1234");
  EXPECT_TRUE(containsText("*Arcs", "*Arcs"));
  EXPECT_FALSE(containsText("*arcs", "*Arcs"));
  EXPECT_FALSE(containsText("", "CD"));
  EXPECT_TRUE(containsText("C", "CD"));
  EXPECT_TRUE(containsText("D", "CD"));
  EXPECT_TRUE(containsText("CD", "CD"));
}

TEST(TextOps, UpperCaseBlankAndEquality) {
  EXPECT_EQ(upperCase("c"), "C");
  EXPECT_EQ(upperCase("cd"), "CD");
  // Byte 0x82 lies outside ASCII and must pass through unchanged.
  EXPECT_EQ(upperCase("\x82z"), "\x82Z");
  EXPECT_TRUE(isBlank(" \t "));
  EXPECT_TRUE(isBlank(""));
  EXPECT_FALSE(isBlank("0"));
  // Comparison stops at the end of the right operand, so argument order matters and an empty right
  // side matches.
  EXPECT_TRUE(textEquals("abc", ""));
  EXPECT_TRUE(textEquals("DX", "D"));
  EXPECT_FALSE(textEquals("D", "DX"));
  EXPECT_FALSE(textEquals("CD", "D"));
  EXPECT_EQ(concatText("ab", "cd"), "abcd");
}

}  // namespace
}  // namespace zephranol
