// Label bytes made UTF-8: valid UTF-8 kept, anything else read as
// Windows-1252, and characters XML cannot carry replaced.
#include "console/label_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephranol {
namespace {

TEST(LabelText, TellsValidUtf8) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"PLAIN, 1998", true},
      {"\xc3\x89TUDE", true},                // É
      {"\xe6\x97\xa5\xe6\x9c\xac", true},    // two CJK letters
      {"\xf0\x9f\x93\x9a", true},            // beyond the first plane
      {"M\xdcLLER", false},                  // Latin-1 Ü
      {"\xc3", false},                       // cut short
      {"\xc0\xaf", false},                   // overlong slash
      {"\xed\xa0\x80", false},               // a surrogate
      {"\xf4\x90\x80\x80", false},           // beyond U+10FFFF
      {"\x93QUOTED\x94", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(LabelText, OneInvalidLabelMakesTheWholeNetworkWindows1252) {
  EXPECT_EQ(labelBytesOf({"A", "\xc3\x89"}), LabelBytes::Utf8);
  // Read one by one, the second would turn into two letters that were never meant.
  EXPECT_EQ(labelBytesOf({"M\xdcLLER", "\xc3\x89"}), LabelBytes::Windows1252);
  EXPECT_EQ(labelBytesOf({}), LabelBytes::Utf8);
}

TEST(LabelText, DecodesToUtf8) {
  const struct {
    std::string bytes;
    LabelBytes as;
    std::string text;
  } cases[] = {
      {"M\xdcLLER, \"A\"", LabelBytes::Windows1252, "M\xc3\x9cLLER, \"A\""},
      {"\x93Q\x94 \x80 \x85", LabelBytes::Windows1252,
       "\xe2\x80\x9cQ\xe2\x80\x9d \xe2\x82\xac \xe2\x80\xa6"},
      {"\x81\x8d", LabelBytes::Windows1252, "\xef\xbf\xbd\xef\xbf\xbd"},  // undefined there
      {"\xff", LabelBytes::Windows1252, "\xc3\xbf"},
      {"\xc3\x89TUDE", LabelBytes::Utf8, "\xc3\x89TUDE"},
      {"\xf0\x9f\x93\x9a", LabelBytes::Utf8, "\xf0\x9f\x93\x9a"},
      // Controls other than the tab, in either reading, and C1 controls.
      {std::string("A\0B\x01\x1b\tC\x7f", 8), LabelBytes::Windows1252,
       "A\xef\xbf\xbd" "B\xef\xbf\xbd\xef\xbf\xbd\tC\xef\xbf\xbd"},
      {"A\rB\xc2\x85", LabelBytes::Utf8, "A\xef\xbf\xbd" "B\xef\xbf\xbd"},
      // The noncharacters XML forbids, valid UTF-8 as they are.
      {"A\xef\xbf\xbe" "B\xef\xbf\xbf", LabelBytes::Utf8, "A\xef\xbf\xbd" "B\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(labelToUtf8(c.bytes, c.as), c.text) << c.bytes;
}

// Whatever the bytes, text an XML 1.0 document may hold: what XML forbids
// and what is not UTF-8 becomes U+FFFD, the rest stays.
TEST(LabelText, MakesAnyBytesXmlText) {
  const std::string r = "\xef\xbf\xbd";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"PLAIN <&> 1999", "PLAIN <&> 1999"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("\0\x01\x08\x0b\x0c\x1b\x1f", 7), r + r + r + r + r + r + r},
      {"\xef\xbf\xbe\xef\xbf\xbf", r + r},
      {"\xef\xbf\xbd\xef\xbf\xbc", "\xef\xbf\xbd\xef\xbf\xbc"},
      {"\xff\xfe", r + r},
      {"\xed\xa0\x80", r + r + r},  // a surrogate is not UTF-8
      {"\xc3", r},
      {"\xf0\x9f\x98\x80\x7f", "\xf0\x9f\x98\x80\x7f"},  // DEL is allowed
  };
  for (const auto& c : cases) EXPECT_EQ(xmlSafeUtf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace zephranol
