// The rendering rules of the screen model.
#include "console/screen_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace zephranol {
namespace {

// On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
// erased.
std::string trimmed(const ScreenGrid& g, int row) {
  std::string s(g.rowText(row));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The 80 letters fill row 1 up to column 79; the b goes to column 0 of row 2 and leaves the cursor
// at column 1.
TEST(ScreenGrid, LongLineWrapsItsLastCharacter) {
  ScreenGrid g(25, 80);
  g.render("\r\n" + std::string(80, 'a') + "b");
  EXPECT_EQ(trimmed(g, 1), std::string(80, 'a'));
  EXPECT_EQ(trimmed(g, 2), "b");
  EXPECT_EQ(g.cursorRow(), 2);
  EXPECT_EQ(g.cursorCol(), 1);
}

TEST(ScreenGrid, LineBreaksPastTheBottomScroll) {
  ScreenGrid g(3, 10);
  g.render("one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(trimmed(g, 0), "two");
  EXPECT_EQ(trimmed(g, 1), "three");
  EXPECT_EQ(trimmed(g, 2), "four");
  EXPECT_EQ(g.scrolledRows(), 1);
  EXPECT_EQ(g.cursorRow(), 2);
}

// After the wrap the cursor is at row 1, column 1. The first backspace blanks the e, the second
// crosses to row 0, column 3, and blanks the d.
TEST(ScreenGrid, BackspaceBlanksAndCrossesRows) {
  ScreenGrid g(3, 4);
  g.render("abcde");  // e wrapped onto row 1
  g.render("\b\b");
  EXPECT_EQ(trimmed(g, 0), "abc");
  EXPECT_EQ(trimmed(g, 1), "");
  EXPECT_EQ(g.cursorRow(), 0);
  EXPECT_EQ(g.cursorCol(), 3);

  // With no cell before the top-left one, a backspace there leaves the cursor where it is.
  ScreenGrid home(3, 4);
  home.render("\b");
  EXPECT_EQ(home.cursorRow(), 0);
  EXPECT_EQ(home.cursorCol(), 0);
}

TEST(ScreenGrid, ControlBytes) {
  ScreenGrid g(3, 10);
  // After the CR, X, the tab and Y overwrite a, b and c; the bell takes no cell.
  g.render("abc\rX\a\tY\nZ");
  EXPECT_EQ(trimmed(g, 0), "X\tY");  // a tab is a cell like any other byte
  EXPECT_EQ(trimmed(g, 1), "Z");  // LF goes to column 0 of the next row
  EXPECT_EQ(g.bells(), 1);
}

TEST(ScreenGrid, ClearUsesTheCurrentColourAndHomesTheCursor) {
  ScreenGrid g(3, 10);
  g.render("abc\r\ndef");
  g.setColour(kBoxColour);
  g.clear();
  // This cell held the e of "def".
  EXPECT_EQ(g.cell(1, 1), (Cell{' ', kBoxColour}));
  EXPECT_EQ(g.cursorRow(), 0);
  EXPECT_EQ(g.cursorCol(), 0);
}

}  // namespace
}  // namespace zephranol
