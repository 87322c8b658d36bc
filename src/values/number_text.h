// Numbers to text and back: the one fixed-width renderer every numeric field
// and every own text form goes through, and the one parser that reads
// numeric field text and node numbers.
//
// The buffer forms allocate nothing; they sit on the path of every table
// record written and read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/value.h"

namespace zephranol {

// Renders `value` into exactly `size` characters at `out` (no terminator),
// with `decimals` digits after a point (a negative count means none). On
// failure (the number does not fit, or is not finite) `out` holds `size`
// asterisks and the result is false. REQUIRES: size >= 0.
bool renderNumber(const NumValue& value, int size, int decimals, char* out);

struct RenderedNumber {
  std::string text;
  bool success = false;
};
RenderedNumber renderNumber(const NumValue& value, int size, int decimals);

// The number's own text form from its width and decimals (asterisks when it
// does not fit).
std::string numberToText(const NumValue& value);
// The length of that text, and the text written at `out`, which has room
// for that many characters.
int numberTextLength(const NumValue& value);
void numberToText(const NumValue& value, char* out);

struct ParsedNumber {
  bool isDouble = false;
  std::int64_t integer = 0;
  double real = 0.0;
  bool negative = false;
  int integerPositions = 0;  // width evidence for textToNumber
  int decimals = 0;          // parsed decimals plus trailing positions
};
// Never fails: text that is not a number reads as 0, digits read before the
// first foreign character count.
ParsedNumber parseNumberText(std::string_view text);

// A number with the format its text suggests.
NumValue textToNumber(std::string_view text);

// The value of the text of a numeric field of `length` positions with
// `decimals` decimals, in the format such a field gives its values.
NumValue fieldTextToNumber(std::string_view text, int length, int decimals);

}  // namespace zephranol
