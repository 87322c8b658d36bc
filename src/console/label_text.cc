// Decoding label bytes into UTF-8; the year a label carries.
#include "console/label_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/cp437.h"

namespace zephranol {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kEarliestYear = 1000;
constexpr int kLatestYear = 2999;
constexpr std::size_t kYearDigits = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows-1252 at 0x80-0x9F; the five bytes it leaves undefined read as
// the replacement character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, kReplacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178,
};

// Characters XML 1.0 cannot hold, and the C1 controls that no label means.
bool isNonCharacter(char32_t c) { return c == 0xFFFE || c == 0xFFFF; }

bool isControl(char32_t c) {
  return (c < 0x20 && c != '\t') || c == 0x7F || (c >= 0x80 && c < 0xA0) || isNonCharacter(c);
}

// What XML 1.0 lets a document hold (its production Char, less nothing).
bool xmlAllows(char32_t c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && !isNonCharacter(c));
}

// The length of the UTF-8 sequence at `at` and its character, or 0 when the
// bytes there are not one (overlong forms and surrogates included).
std::size_t utf8Sequence(std::string_view s, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  char32_t c = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = utf8Sequence(bytes, at, c);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

LabelBytes labelBytesOf(const std::vector<std::string_view>& labels) {
  for (std::string_view label : labels) {
    if (!isValidUtf8(label)) return LabelBytes::Windows1252;
  }
  return LabelBytes::Utf8;
}

std::string labelToUtf8(std::string_view label, LabelBytes bytes) {
  std::string out;
  out.reserve(label.size());
  for (std::size_t at = 0; at < label.size();) {
    char32_t c = 0;
    std::size_t n = 1;
    const auto b = static_cast<std::uint8_t>(label[at]);
    if (bytes == LabelBytes::Utf8) {
      n = utf8Sequence(label, at, c);
      if (n == 0) n = 1, c = kReplacement;
    } else if (b >= 0x80 && b < 0xA0) {
      c = kHighControls[b - 0x80];
    } else {
      c = b;
    }
    appendUtf8(out, isControl(c) ? kReplacement : c);
    at += n;
  }
  return out;
}

namespace {

// A year of four digits, or nothing.
std::optional<int> yearOf(std::string_view digits) {
  if (digits.size() != kYearDigits) return std::nullopt;
  int year = 0;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  if (year < kEarliestYear || year > kLatestYear) return std::nullopt;
  return year;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace

std::optional<int> labelYear(std::string_view label) {
  // HistCite's form first: a field of its own between commas.
  for (std::size_t start = 0; start <= label.size();) {
    const std::size_t comma = std::min(label.find(',', start), label.size());
    if (auto year = yearOf(trimmed(label.substr(start, comma - start)))) return year;
    start = comma + 1;
  }
  std::size_t i = 0;
  while (i < label.size()) {
    if (!isDigit(label[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < label.size() && isDigit(label[end])) ++end;
    // "V1234" is a volume, "1234A" a page: a year stands apart from letters.
    const bool apart = (i == 0 || !isLetter(label[i - 1])) &&
                       (end == label.size() || !isLetter(label[end]));
    if (apart) {
      if (auto year = yearOf(label.substr(i, end - i))) return year;
    }
    i = end;
  }
  return std::nullopt;
}

std::string xmlSafeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    std::size_t n = utf8Sequence(text, at, c);
    if (n == 0) n = 1, c = kReplacement;
    appendUtf8(out, xmlAllows(c) ? c : kReplacement);
    at += n;
  }
  return out;
}

}  // namespace zephranol
