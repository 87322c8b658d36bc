// The classes of characters that numbers, names and answers are read with:
// ASCII only, whatever the locale, since a table's bytes mean the same on
// every machine.
#pragma once

namespace zephranol {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A name (of a field or a variable) starts with a letter or an underscore
// and goes on with those or digits.
inline bool isNameStart(char c) { return isLetter(c) || c == '_'; }
inline bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
// The blanks that reading a number or trimming a text skips.
inline bool isTextBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace zephranol
