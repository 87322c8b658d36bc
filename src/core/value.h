// The values a run handles: numbers with their display format, byte texts,
// logical values and dates, plus the empty value of an unset result.
//
// A NumValue carries, besides the number, the kind it is stored as and the
// format (width, decimals) its own text form uses. The format never changes
// the value used in arithmetic; arithmetic derives the format of a result
// from the formats of its operands.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zephranol {

enum class NumKind : std::uint8_t { Int32, Int64, Double };

struct NumValue {
  NumKind kind = NumKind::Int32;
  std::int64_t integer = 0;  // the value for Int32 and Int64
  double real = 0.0;         // the value for Double
  std::uint16_t width = 10;
  std::uint16_t decimals = 0;

  static NumValue int32(std::int32_t v, std::uint16_t width = 10) {
    NumValue n;
    n.kind = NumKind::Int32;
    n.integer = v;
    n.width = width;
    return n;
  }
  static NumValue int64(std::int64_t v, std::uint16_t width) {
    NumValue n;
    n.kind = NumKind::Int64;
    n.integer = v;
    n.width = width;
    return n;
  }
  static NumValue dbl(double v, std::uint16_t width, std::uint16_t decimals) {
    NumValue n;
    n.kind = NumKind::Double;
    n.real = v;
    n.width = width;
    n.decimals = decimals;
    return n;
  }

  bool isInteger() const { return kind != NumKind::Double; }
  double asDouble() const {
    return kind == NumKind::Double ? real : static_cast<double>(integer);
  }
  // Same kind, value and format (tests compare whole values this way).
  friend bool operator==(const NumValue&, const NumValue&) = default;
};

// The eight digits year, month, day of a date field.
struct DateValue {
  std::string digits;
  friend bool operator==(const DateValue&, const DateValue&) = default;
};

// Empty value: a result that was never given one (also the "no value" of a
// handler answer that carries none).
struct NoValue {
  friend bool operator==(const NoValue&, const NoValue&) = default;
};

using Value = std::variant<NoValue, NumValue, std::string, bool, DateValue>;

inline bool isNumber(const Value& v) { return std::holds_alternative<NumValue>(v); }
inline bool isText(const Value& v) { return std::holds_alternative<std::string>(v); }

}  // namespace zephranol
