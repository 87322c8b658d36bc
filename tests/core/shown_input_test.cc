// Input text quoted in a message: control bytes escaped, long texts cut
// with their size.
#include "core/shown_input.h"

#include <gtest/gtest.h>

#include <string>

namespace zephranol {
namespace {

TEST(ShownInput, EscapesControlBytesAndCutsLongTexts) {
  const struct {
    std::string text;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {"PLAIN 1999", 60, "PLAIN 1999"},
      {std::string("\x1b[2J\0\x07\x7f", 7), 60, "\\x1B[2J\\x00\\x07\\x7F"},
      {"tab\tcr\r", 60, "tab\\x09cr\\x0D"},
      {"M\xc3\x9cLLER", 60, "M\xc3\x9cLLER"},  // bytes above 127 stay
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef... (7 bytes)"},
      {std::string(20000000, 'x'), 3, "xxx... (20,000,000 bytes)"},
      {"\x1b\x1b\x1b\x1b", 2, "\\x1B\\x1B... (4 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(shownInput(c.text, c.most), c.shown) << c.text.substr(0, 20);
}

}  // namespace
}  // namespace zephranol
