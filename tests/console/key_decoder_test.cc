// Key decoding: a table of byte strings and the keys they give.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include "console/key_codes.h"

namespace zephranol {
namespace {

// Checks the decoder by giving it byte strings directly, with no console or keyboard involved.
// Each table row pairs the bytes and the two input flags with the expected status, key code and
// number of bytes used; one loop runs them all. Mouse positions have no column in the table, so a
// second test checks them. The console tests rely on the same decoding when they type escape
// sequences.
struct KeyCase {
  const char* name;
  // May hold more than one key: only the first is decoded. Where a hex digit follows an escape,
  // the literal must be split, as in the Alt+c row, or the digit would become part of the escape.
  std::string bytes;
  // True when no more bytes will come, so an unfinished sequence has to be settled now. A lone CR
  // asks for more while this is false, since an LF may follow, and is Enter when it is true.
  bool final;
  // Chooses how high bytes are read: as UTF-8 sequences, or each byte as a key of its own.
  bool utf8;
  DecodeStatus status;
  int code;
  // Bytes the key takes from the front; the rest stay for the next decode. An unfinished ESC [ 1
  // at the end gives Escape with length 1, leaving the other two bytes.
  std::size_t length;
};

TEST(KeyDecoder, Table) {
  const KeyCase cases[] = {
      {"printable", "a", false, false, DecodeStatus::Key, 'a', 1},
      {"space", " x", false, false, DecodeStatus::Key, ' ', 1},
      {"high byte from a pipe", "\x99", false, false, DecodeStatus::Key, 0x99, 1},
      {"utf8 mapped to code page 437", "\xC3\x96", false, true, DecodeStatus::Key, 0x99, 2},
      {"utf8 without a code page 437 glyph", "\xE2\x82\xAC", false, true, DecodeStatus::Key,
       key::kOther, 3},
      {"utf8 incomplete", "\xC3", false, true, DecodeStatus::NeedMore, 0, 0},
      {"CR LF is one Enter", "\r\n", false, false, DecodeStatus::Key, key::kEnter, 2},
      {"CR then another key", "\rx", false, false, DecodeStatus::Key, key::kEnter, 1},
      {"CR may be followed by LF", "\r", false, false, DecodeStatus::NeedMore, 0, 0},
      {"CR at the end", "\r", true, false, DecodeStatus::Key, key::kEnter, 1},
      {"LF", "\n", false, false, DecodeStatus::Key, key::kEnter, 1},
      {"DEL is Backspace", "\x7f", false, false, DecodeStatus::Key, key::kBackspace, 1},
      {"BS is Backspace", "\b", false, false, DecodeStatus::Key, key::kBackspace, 1},
      {"Tab", "\t", false, false, DecodeStatus::Key, key::kTab, 1},
      {"Ctrl+C is the break key", "\x03", false, false, DecodeStatus::Key, key::kBreak, 1},
      {"lone ESC waits", "\x1b", false, false, DecodeStatus::NeedMore, 0, 0},
      {"lone ESC at the end", "\x1b", true, false, DecodeStatus::Key, key::kEscape, 1},
      {"ESC ESC", "\x1b\x1b", false, false, DecodeStatus::Key, key::kEscape, 1},
      {"Left", "\x1b[D", false, false, DecodeStatus::Key, key::kLeft, 3},
      {"Right", "\x1b[C", false, false, DecodeStatus::Key, key::kRight, 3},
      {"Left in application mode", "\x1bOD", false, false, DecodeStatus::Key, key::kLeft, 3},
      {"Up", "\x1b[A", false, false, DecodeStatus::Key, key::kUp, 3},
      {"Shift+Tab", "\x1b[Z", false, false, DecodeStatus::Key, key::kShiftTab, 3},
      {"function key", "\x1b[15~", false, false, DecodeStatus::Key, key::kOther, 5},
      {"F1", "\x1bOP", false, false, DecodeStatus::Key, key::kOther, 3},
      {"Ctrl+Left", "\x1b[1;5D", false, false, DecodeStatus::Key, key::kOther, 6},
      {"cursor-position report", "\x1b[24;1R", false, true, DecodeStatus::Key,
       key::kCursorReport, 7},
      {"cursor-position report, piped", "\x1b[3;80Rx", false, false, DecodeStatus::Key,
       key::kCursorReport, 7},
      {"cursor-position report cut short", "\x1b[24;", false, true, DecodeStatus::NeedMore, 0,
       0},
      {"R without a row and column", "\x1b[5R", false, true, DecodeStatus::Key, key::kOther, 4},
      {"Ctrl+Z is a key code of its own", "\x1a", false, false, DecodeStatus::Key,
       key::kSuspend, 1},
      {"incomplete sequence", "\x1b[1;5", false, false, DecodeStatus::NeedMore, 0, 0},
      {"incomplete sequence at the end", "\x1b[1", true, false, DecodeStatus::Key, key::kEscape, 1},
      {"Alt+c", "\x1b" "c", false, false, DecodeStatus::Key, key::kAltC, 2},
      {"Alt+C", "\x1b" "C", false, false, DecodeStatus::Key, key::kAltC, 2},
      {"Alt+x", "\x1bx", false, false, DecodeStatus::Key, key::kOther, 2},
      {"mouse press", "\x1b[<0;12;5M", false, true, DecodeStatus::Key, key::kMousePress, 10},
      {"mouse release", "\x1b[<0;12;5m", false, true, DecodeStatus::Key, key::kOther, 10},
      {"right button", "\x1b[<2;12;5M", false, true, DecodeStatus::Key, key::kOther, 10},
      {"old mouse press", "\x1b[M !%", false, true, DecodeStatus::Key, key::kMousePress, 6},
      {"mouse button beyond any number", "\x1b[<99999999999;1;1M", false, true,
       DecodeStatus::Key, key::kOther, 19},
      {"other control byte", "\x01", false, false, DecodeStatus::Key, 1, 1},
  };
  for (const KeyCase& c : cases) {
    const DecodedKey k = decodeKey(c.bytes, c.final, c.utf8);
    EXPECT_EQ(k.status, c.status) << c.name;
    // Rows that need more input carry 0 for code and length as fillers, which are not compared.
    if (c.status == DecodeStatus::Key) {
      EXPECT_EQ(k.code, c.code) << c.name;
      EXPECT_EQ(k.length, c.length) << c.name;
    }
  }
}

TEST(KeyDecoder, MousePressCell) {
  const DecodedKey sgr = decodeKey("\x1b[<0;12;5M", false, true);
  // The report gives column 12, then row 5, both counted from 1; the decoded cell counts from 0
  // and so is row 4, column 11.
  EXPECT_EQ(sgr.mouseRow, 4);
  EXPECT_EQ(sgr.mouseCol, 11);
  const DecodedKey old = decodeKey("\x1b[M !%", false, true);  // column 1, row 5
  // The old form sends each number as one byte with 32 added: the space is button 0, ! (33) is
  // column 1 and % (37) is row 5.
  EXPECT_EQ(old.mouseRow, 4);
  EXPECT_EQ(old.mouseCol, 0);
  // A cell beyond any screen, however many digits name it.
  const DecodedKey far = decodeKey("\x1b[<0;5;" + std::string(40, '9') + "M", false, true);
  EXPECT_EQ(far.code, key::kMousePress);
  EXPECT_EQ(far.mouseCol, 4);
  // Forty digits overflow any built-in integer, so only a lower bound is checked. The press must
  // stay a press with its column intact, and its row must lie off the screen rather than wrap
  // round to a real one.
  EXPECT_GT(far.mouseRow, 9999);
}

}  // namespace
}  // namespace zephranol
