// Index keys: the key type, length and decimals an index takes from the
// value its key function gives, and the key bytes of a value. Key bytes
// compare as unsigned bytes in the order of the values they encode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/value.h"

namespace zephranol {

enum class IndexKeyType : char {
  Character = 'C',
  Numeric = 'N',
  Date = 'D',
  Logical = 'L',
};

struct IndexKeyFormat {
  IndexKeyType type = IndexKeyType::Numeric;
  std::uint16_t length = 0;
  std::uint16_t decimals = 0;
};

inline constexpr std::uint16_t kMaxCharacterKeyLength = 256;

enum class KeyFormatProblem { None, WrongType, EmptyKey };

// The format of an index whose key function gave `probe`: a number gives N
// with its width plus, when it has decimals, decimals + 1; text gives C with
// its length (at most 256); a date 8, a logical 1.
KeyFormatProblem keyFormatFor(const Value& probe, IndexKeyFormat& format);

// Turns the right-aligned rendering of a number into key bytes, in place:
// leading spaces become zeros, and a negative number has its sign made a zero
// and every digit d turned into 0x2C - d, so that negatives sort first and
// larger magnitudes sort lower.
void numericKeyFromRendering(char* text, std::size_t length);

// Writes the format's length of key bytes for `value` to `out`. A value of
// another kind than the format's gives spaces.
void encodeKey(const Value& value, const IndexKeyFormat& format, std::uint8_t* out);

std::string keyBytes(const Value& value, const IndexKeyFormat& format);

}  // namespace zephranol
