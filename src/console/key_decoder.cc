// Key decoding: control bytes, escape sequences, UTF-8 characters.
#include "console/key_decoder.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/key_codes.h"

namespace zephranol {

namespace {

// Turns the front of a byte buffer into one key code and the number of bytes it took. decodeKey
// settles control and single bytes itself and passes ESC to decodeEscape, which hands ESC [ on to
// decodeCsi, and UTF-8 lead bytes to decodeUtf8. No state is kept between calls, so after NeedMore
// the caller must offer the same bytes again with more behind them. With final set, a non-empty
// buffer always gives a key of at least one byte, so a loop that drops the taken bytes moves
// forward.
constexpr char kEsc = 0x1B;
constexpr char kCtrlC = 0x03;
constexpr char kDel = 0x7F;
constexpr int kMouseLeftButton = 0;
constexpr int kX10MouseOffset = 32;
constexpr int kMouseMotionBit = 32;
// Larger numbers in a mouse report name no cell of any screen; they stop
// growing here, so that a report of any length keeps them in range.
constexpr int kMaxMouseNumber = 100000;

DecodedKey keyOf(int code, std::size_t length) {
  DecodedKey k;
  k.status = DecodeStatus::Key;
  k.code = code;
  k.length = length;
  return k;
}

DecodedKey needMore() { return DecodedKey{}; }

// Serves both ESC [ and ESC O, whose arrow letters agree; letters not listed, such as P to S after
// ESC O, become kOther.
int finalByteKey(char finalByte) {
  switch (finalByte) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case 'Z':
      return key::kShiftTab;
    default:
      return key::kOther;
  }
}

// Parses "b;x;y" of an SGR mouse report.
bool parseMouseNumbers(std::string_view p, int (&n)[3]) {
  int index = 0;
  n[0] = n[1] = n[2] = 0;
  for (char c : p) {
    if (c == ';') {
      if (++index > 2) return false;
    } else if (c >= '0' && c <= '9') {
      // The cap is applied after each digit, so the largest product is 100000 * 10 + 9, well
      // within int.
      n[index] = std::min(n[index] * 10 + (c - '0'), kMaxMouseNumber);
    } else {
      return false;
    }
  }
  // Exactly two semicolons are required, but an empty field passes as 0.
  return index == 2;
}

DecodedKey mouseKey(int button, int x, int y, bool press, std::size_t length) {
  // Button 32 is a drag with the left button: it passes the masked comparison and is turned down
  // by the motion test. A wheel button such as 64 already fails the comparison.
  if (!press || (button & ~kMouseMotionBit) != kMouseLeftButton || (button & kMouseMotionBit)) {
    return keyOf(key::kOther, length);
  }
  DecodedKey k = keyOf(key::kMousePress, length);
  // Reports count cells from 1: "0;12;5" gives column 11, row 4.
  k.mouseCol = x - 1;
  k.mouseRow = y - 1;
  return k;
}

// "row;col" of a cursor-position report (ESC [ row ; col R).
bool isCursorReport(std::string_view p) {
  const std::size_t semicolon = p.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0 || semicolon + 1 == p.size()) {
    return false;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    // A second semicolon fails here as a non-digit, so exactly two numbers are accepted.
    if (i != semicolon && (p[i] < '0' || p[i] > '9')) return false;
  }
  return true;
}

// ESC [ ... : parameters, intermediates, one final byte.
DecodedKey decodeCsi(std::string_view b, bool final) {
  std::size_t i = 2;
  // Must come before the general scan, which would take M as the final byte and leave the three
  // bytes after it to be read as typed keys.
  if (b.size() > 2 && b[2] == 'M') {  // ESC [ M b x y
    if (b.size() < 6) return final ? keyOf(key::kEscape, 1) : needMore();
    const int button = static_cast<unsigned char>(b[3]) - kX10MouseOffset;
    const int x = static_cast<unsigned char>(b[4]) - kX10MouseOffset;
    const int y = static_cast<unsigned char>(b[5]) - kX10MouseOffset;
    // In this form a release has both low button bits set, as there is no separate final letter
    // for it.
    return mouseKey(button, x, y, (button & 3) != 3, 6);
  }
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) return final ? keyOf(key::kEscape, 1) : needMore();
  const char fin = b[i];
  // Not a valid sequence: only the ESC is taken, and the bytes after it are decoded as keys of
  // their own.
  if (fin < 0x40 || fin > 0x7E) return keyOf(key::kEscape, 1);
  const std::string_view params = b.substr(2, i - 2);
  const std::size_t length = i + 1;
  if (!params.empty() && params[0] == '<' && (fin == 'M' || fin == 'm')) {
    int n[3];
    if (!parseMouseNumbers(params.substr(1), n)) return keyOf(key::kOther, length);
    return mouseKey(n[0], n[1], n[2], fin == 'M', length);
  }
  // Tested before the check for parameters below, which would otherwise turn the report into
  // kOther.
  if (fin == 'R' && isCursorReport(params)) return keyOf(key::kCursorReport, length);
  if (fin == '~') {
    if (params == "1" || params == "7") return keyOf(key::kHome, length);
    if (params == "4" || params == "8") return keyOf(key::kEnd, length);
    if (params == "3") return keyOf(key::kDelete, length);
    return keyOf(key::kOther, length);
  }
  // Modified arrows (ESC [ 1 ; 5 D and the like) are other keys.
  if (!params.empty()) return keyOf(key::kOther, length);
  return keyOf(finalByteKey(fin), length);
}

DecodedKey decodeEscape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? keyOf(key::kEscape, 1) : needMore();
  const char second = b[1];
  if (second == '[') return decodeCsi(b, final);
  if (second == 'O') {
    if (b.size() < 3) return final ? keyOf(key::kEscape, 1) : needMore();
    return keyOf(finalByteKey(b[2]), 3);
  }
  if (second == 'c' || second == 'C') return keyOf(key::kAltC, 2);
  // The second ESC is left in the buffer, since it may begin a sequence of its own.
  if (second == kEsc) return keyOf(key::kEscape, 1);
  return keyOf(key::kOther, 2);
}

DecodedKey decodeUtf8(std::string_view b, bool final) {
  const auto lead = static_cast<unsigned char>(b[0]);
  std::size_t length = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    return keyOf(key::kOther, 1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return final ? keyOf(key::kOther, i) : needMore();
    const auto cont = static_cast<unsigned char>(b[i]);
    // The length stops short of the offending byte, so that it is decoded next: C3 41 gives
    // kOther, then the letter A.
    if ((cont & 0xC0) != 0x80) return keyOf(key::kOther, i);
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    c = (c << 6) | (cont & 0x3F);
  }
  if (auto byte = cp437FromUnicode(c)) return keyOf(*byte, length);
  return keyOf(key::kOther, length);
}

}  // namespace

DecodedKey decodeKey(std::string_view b, bool final, bool utf8) {
  if (b.empty()) return needMore();
  const char first = b[0];
  switch (first) {
    case '\r':
      // An LF may still be on its way; taking the CR now would make one CR LF count as two Enters.
      if (b.size() == 1) return final ? keyOf(key::kEnter, 1) : needMore();
      return keyOf(key::kEnter, b[1] == '\n' ? 2 : 1);
    case '\n':
      return keyOf(key::kEnter, 1);
    case kDel:
    case '\b':
      return keyOf(key::kBackspace, 1);
    case '\t':
      return keyOf(key::kTab, 1);
    case kCtrlC:
      return keyOf(key::kBreak, 1);
    case kEsc:
      return decodeEscape(b, final);
    case '\0':
      return keyOf(key::kOther, 1);
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(first);
  // Other control bytes keep their value, which is how 0x1A arrives as kSuspend (26).
  if (byte < key::kFirstPrintable) return keyOf(byte, 1);
  if (byte < 0x80 || !utf8) return keyOf(byte, 1);
  return decodeUtf8(b, final);
}

}  // namespace zephranol
