// Key formats and key bytes.
#include "tables/index_key.h"

#include <algorithm>
#include <cstring>

#include "values/char_classes.h"
#include "values/number_text.h"

namespace zephranol {

namespace {

// Derives a fixed key format from one probe value and then writes values in that format as bytes.
// keyFormatFor settles type, length and decimals; encodeKey does the writing, with keyBytes as its
// string-returning wrapper. Numbers are first rendered as text and then rewritten in place by
// numericKeyFromRendering. Nothing is remembered between calls, so keys meant to be compared must
// be encoded with the same format.
constexpr std::uint16_t kDateKeyLength = 8;
constexpr std::uint16_t kLogicalKeyLength = 1;
// Digit d of a negative number becomes kNegativeDigitBase - d.
constexpr unsigned char kNegativeDigitBase = 0x2C;


}  // namespace

KeyFormatProblem keyFormatFor(const Value& probe, IndexKeyFormat& format) {
  format = IndexKeyFormat{};
  if (const auto* n = std::get_if<NumValue>(&probe)) {
    format.type = IndexKeyType::Numeric;
    format.decimals = n->decimals;
    // Width 10 with 2 decimals gives 10 + 3 = 13; without decimals it stays 10.
    format.length = static_cast<std::uint16_t>(n->width + (n->decimals > 0 ? n->decimals + 1 : 0));
  } else if (const auto* t = std::get_if<std::string>(&probe)) {
    format.type = IndexKeyType::Character;
    format.length = static_cast<std::uint16_t>(
        std::min<std::size_t>(t->size(), kMaxCharacterKeyLength));
  } else if (std::holds_alternative<DateValue>(probe)) {
    format.type = IndexKeyType::Date;
    format.length = kDateKeyLength;
  } else if (std::holds_alternative<bool>(probe)) {
    format.type = IndexKeyType::Logical;
    format.length = kLogicalKeyLength;
  } else {
    return KeyFormatProblem::WrongType;
  }
  // An empty text probe ends here with length 0, its type already set in format.
  return format.length == 0 ? KeyFormatProblem::EmptyKey : KeyFormatProblem::None;
}

void numericKeyFromRendering(char* text, std::size_t length) {
  std::size_t first = 0;
  while (first < length && text[first] == ' ') text[first++] = '0';
  if (first == length || text[first] != '-') return;
  text[first] = '0';
  // Starts at 0, not at first, so the padding zeros turn into 0x2C too and put the key below one
  // starting with '0' (0x30). " -12.5" becomes 2C 2C 2B 2A 2E 27; the point is left alone.
  for (std::size_t i = 0; i < length; ++i) {
    if (isDigit(text[i])) text[i] = static_cast<char>(kNegativeDigitBase - (text[i] - '0'));
  }
}

void encodeKey(const Value& value, const IndexKeyFormat& format, std::uint8_t* out) {
  const std::size_t k = format.length;
  auto* chars = reinterpret_cast<char*>(out);
  std::memset(out, ' ', k);
  switch (format.type) {
    case IndexKeyType::Numeric:
      if (const auto* n = std::get_if<NumValue>(&value)) {
        renderNumber(*n, static_cast<int>(k), format.decimals, chars);
        numericKeyFromRendering(chars, k);
      }
      break;
    case IndexKeyType::Character:
      if (const auto* t = std::get_if<std::string>(&value)) {
        // Longer text is cut to the key length, so texts differing only after it share a key;
        // shorter text keeps the spaces set above.
        std::memcpy(out, t->data(), std::min(k, t->size()));
      }
      break;
    case IndexKeyType::Date:
      if (const auto* d = std::get_if<DateValue>(&value)) {
        std::memcpy(out, d->digits.data(), std::min(k, d->digits.size()));
      }
      break;
    case IndexKeyType::Logical:
      if (const bool* b = std::get_if<bool>(&value)) out[0] = *b ? 'T' : 'F';
      break;
  }
}

std::string keyBytes(const Value& value, const IndexKeyFormat& format) {
  std::string bytes(format.length, ' ');
  encodeKey(value, format, reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

}  // namespace zephranol
