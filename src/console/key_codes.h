// The key codes the keyboard reader hands out. Printable keys are their code
// page 437 byte (32 to 255); the rest sit below 32 or above 255 so that a
// reader can tell a character from a key with one range test.
#pragma once

namespace zephranol {
namespace key {

inline constexpr int kNone = 0;  // a wait ended by the end of the run
inline constexpr int kHome = 1;
inline constexpr int kRight = 4;
inline constexpr int kUp = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDelete = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kLeft = 19;
inline constexpr int kDown = 24;
inline constexpr int kSuspend = 26;  // Ctrl+Z: suspends the program in a terminal
inline constexpr int kEscape = 27;
inline constexpr int kFirstPrintable = 32;
inline constexpr int kLastPrintable = 255;
inline constexpr int kBreak = 256;  // Ctrl+C, SIGINT, SIGHUP, SIGTERM
inline constexpr int kShiftTab = 271;
inline constexpr int kAltC = 302;
inline constexpr int kMousePress = 1002;  // left button, only when asked for
inline constexpr int kOther = 2000;      // a key no reader acts on
// Not a key: standard input has ended and no key will ever come.
inline constexpr int kEndOfInput = -1;
// Not a key: the terminal's answer to a cursor-position query, whenever it
// arrives; readers drop it.
inline constexpr int kCursorReport = -2;

inline constexpr bool isPrintable(int code) {
  return code >= kFirstPrintable && code <= kLastPrintable;
}
inline constexpr bool isCancel(int code) { return code == kBreak || code == kAltC; }

}  // namespace key
}  // namespace zephranol
