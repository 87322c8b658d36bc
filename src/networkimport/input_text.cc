// Text helpers of the --network readers.
#include "networkimport/input_text.h"

#include <cstdint>

#include "console/cp437.h"
#include "core/shown_input.h"
#include "console/label_text.h"

namespace zephranol {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCut = "...";
// Both bounds are themselves accepted as years.
constexpr int kEarliestYear = 1000;
constexpr int kLatestYear = 2999;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// Only A to Z change; other bytes, those of UTF-8 characters among them, pass as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string utf8FromUtf16(std::string bytes) {
  if (!bytes.starts_with("\xFF\xFE")) return bytes;
  constexpr std::uint32_t kReplacement = 0xFFFD;
  std::string out;
  // Half the size suits text that is all ASCII, and the eighth leaves room for longer characters;
  // the string still grows if that is too little.
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  // Low byte first. The casts to unsigned char keep a byte such as 0xE9 from being widened as a
  // negative number. The byte at `at` + 1 must exist.
  const auto unit = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  // Starting at 0 takes the mark along, which becomes the UTF-8 mark that withoutByteOrderMark
  // removes later. An odd last byte is dropped.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    std::uint32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low unit is skipped here and
      // the loop steps over the high one.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    appendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// The lines are views into the text, which must outlive them. "a\nb\n" gives "a", "b" and then
// nothing; an empty line in the middle is returned as an empty view, not as the end.
std::optional<std::string_view> LineWalk::next() {
  if (done_) return std::nullopt;
  const std::size_t end = rest_.find('\n');
  std::string_view line = rest_.substr(0, end);
  if (end == std::string_view::npos) {
    done_ = true;
    if (line.empty()) return std::nullopt;  // the text ended with its line end
    rest_ = {};
  } else {
    rest_.remove_prefix(end + 1);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Counted only when a line is returned, so at the end number() stays at the last line.
  ++number_;
  return line;
}

// A carriage return is taken off as well, but a line feed stays.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// `1 "A B" 0.5` gives three words, the second with its quotes. A quote that is never closed runs
// to the end of the line, and one in the middle of a word has no special meaning.
std::vector<std::string_view> lineWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (isBlank(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      while (end < line.size() && !isBlank(line[end])) ++end;
    }
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<long> wholeNumber(std::string_view text) {
  constexpr long kMost = 1L << 40;
  if (text.empty()) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    // Tested after each digit, so n is refused before more digits could overflow a 64-bit long.
    if (n > kMost) return std::nullopt;
  }
  return n;
}

std::optional<int> yearValue(std::string_view text) {
  text = trimBlanks(text);
  // Numbers first: "1967", and the decimals vectors write ("1967.0000").
  std::string_view whole = text.substr(0, text.find('.'));
  // A shorter `whole` means there was a point. "1967.0000" keeps "1967", while "1967.5" empties
  // it, so that it is not rounded to a year.
  if (whole.size() < text.size() &&
      text.substr(whole.size() + 1).find_first_not_of('0') != std::string_view::npos) {
    whole = {};
  }
  if (const auto n = wholeNumber(whole)) {
    if (*n >= kEarliestYear && *n <= kLatestYear) return static_cast<int>(*n);
    // A plain number outside the range ends here and is not tried as a date.
    return std::nullopt;
  }
  // Dates: "1967-05-01", "1967-05-01T00:00:00", "05/01/1967".
  if (text.find_first_of("-/") != std::string_view::npos) return labelYear(text);
  // Free text such as "ca 1967" has neither a dash nor a slash and gives no year.
  return std::nullopt;
}

std::string shownText(std::string_view text, std::size_t most) {
  if (text.size() <= most) return withControlBytesShown(text);
  // The cut comes before the escaping, so no \xHH is split; `most` counts bytes of the input, and
  // the text shown can be longer.
  return withControlBytesShown(text.substr(0, most)).append(kCut);
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace zephranol
