// Encoding and decoding of C, N, F, L and D field texts.
#include "tables/field_codec.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "values/char_classes.h"
#include "values/number_text.h"

namespace zephranol {

namespace {

// Turns typed values into the fixed-width text of a record's fields and back, going by each
// field's type letter, offset and length. encodeField checks the value's kind before it touches
// the buffer, so a WrongKind result leaves the record bytes as they were. Decoding has no error
// result: a type letter without a case of its own comes back as plain text. Nothing is kept
// between calls, and the caller's record buffer must cover the whole field.
constexpr std::size_t kDateDigits = 8;

bool isTrueLetter(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

// A float field's text: the mantissa read as a numeric field's text, then an
// optional exponent (E or e, a sign, digits) that scales it.
double floatFieldValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                             text[i] == '\n')) {
    ++i;
  }
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool pointSeen = false;
  while (i < text.size() && (isDigit(text[i]) || (text[i] == '.' && !pointSeen))) {
    if (text[i] == '.') pointSeen = true;
    ++i;
  }
  // The scan above only finds where the mantissa ends. For "1.5E+3" the parser gets "1.5", and the
  // exponent below makes it 1500.
  const ParsedNumber mantissa = parseNumberText(text.substr(0, i));
  double value = mantissa.isDouble ? mantissa.real : static_cast<double>(mantissa.integer);
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) {
      negativeExponent = text[j] == '-';
      ++j;
    }
    int exponent = 0;
    bool anyDigit = false;
    while (j < text.size() && isDigit(text[j])) {
      // Digits stop counting once the exponent reaches 10000, so it stays at or below 99999 and a
      // long run of digits cannot overflow the int.
      if (exponent < 10000) exponent = exponent * 10 + (text[j] - '0');
      anyDigit = true;
      ++j;
    }
    // An E without digits after it changes nothing: "2E" reads as 2.
    if (anyDigit) value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
  }
  return value;
}

}  // namespace

EncodeResult encodeField(const FieldDesc& field, const Value& value, char* record) {
  char* at = record + field.offset;
  switch (field.type) {
    case 'C': {
      const auto* text = std::get_if<std::string>(&value);
      if (text == nullptr) return EncodeResult::WrongKind;
      // In a field of length 3, "ABCDE" is stored as "ABC" and "A" as "A" plus two spaces.
      const std::size_t n = std::min<std::size_t>(text->size(), field.length);
      std::memcpy(at, text->data(), n);
      std::memset(at + n, ' ', field.length - n);
      return EncodeResult::Written;
    }
    case 'N':
    case 'F': {
      const auto* number = std::get_if<NumValue>(&value);
      if (number == nullptr) return EncodeResult::WrongKind;
      const bool fits = renderNumber(*number, static_cast<int>(field.length), field.decimals, at);
      return fits ? EncodeResult::Written : EncodeResult::DoesNotFit;
    }
    case 'L': {
      const bool* logical = std::get_if<bool>(&value);
      if (logical == nullptr) return EncodeResult::WrongKind;
      *at = *logical ? 'T' : 'F';
      return EncodeResult::Written;
    }
    case 'D': {
      const auto* date = std::get_if<DateValue>(&value);
      // The copy and fill below cover exactly eight bytes, so another field length must be refused
      // first; a shorter field would spill into its neighbour.
      if (date == nullptr || field.length != kDateDigits) return EncodeResult::WrongKind;
      const std::size_t n = std::min(date->digits.size(), kDateDigits);
      std::memcpy(at, date->digits.data(), n);
      std::memset(at + n, ' ', kDateDigits - n);
      return EncodeResult::Written;
    }
    default:
      return EncodeResult::WrongKind;
  }
}

Value decodeFieldAt(const std::vector<FieldDesc>& fields, int position, const char* record) {
  if (position < 1 || position > static_cast<int>(fields.size())) return NoValue{};
  return decodeField(fields[static_cast<std::size_t>(position - 1)], record);
}

Value decodeField(const FieldDesc& field, const char* record) {
  const std::string_view text(record + field.offset, field.length);
  switch (field.type) {
    case 'N':
      return fieldTextToNumber(text, static_cast<int>(field.length), field.decimals);
    case 'F': {
      // Places before the decimal point, with one place taken off for the point even when there
      // are no decimals: length 10 with 2 decimals gives 7. Negative results become 0, since the
      // unsigned cast would wrap them.
      const int width = static_cast<int>(field.length) - field.decimals - 1;
      return NumValue::dbl(floatFieldValue(text),
                           static_cast<std::uint16_t>(width > 0 ? width : 0), field.decimals);
    }
    case 'L':
      return !text.empty() && isTrueLetter(text[0]);
    case 'D':
      return DateValue{std::string(text)};
    default:
      return std::string(text);
  }
}

}  // namespace zephranol
