// Byte-wise text operations; none of them can fail.
#include "values/text_ops.h"
#include "values/char_classes.h"

namespace zephranol {

namespace {


}  // namespace

// Trims, cuts, searches and compares text byte by byte. Positions count from 1 and 0 means not
// found, so a nonzero findText result can serve as the start for substring. The other functions
// return fresh strings or plain values, but trimLeftView returns a view into the caller's text,
// which must outlive it.
std::string_view trimLeftView(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isTextBlank(text[i])) ++i;
  return text.substr(i);
}

std::string trimLeft(std::string_view text) { return std::string(trimLeftView(text)); }

// Strips only the space character, whereas trimLeft asks isTextBlank.
std::string trimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string substring(std::string_view text, std::int64_t start,
                      std::optional<std::int64_t> count) {
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t offset;
  if (start < 0) {
    // A negative start counts from the end: -3 on "HELLO" gives offset 2 and "LLO", and -9 is held
    // at the first character.
    offset = length + start;
    if (offset < 0) offset = 0;
  } else {
    offset = start > 1 ? start - 1 : 0;
  }
  if (offset >= length) return {};
  std::int64_t take = length - offset;
  if (count) {
    if (*count <= 0) return {};
    // Comparing with the remaining length, not adding offset and count, keeps a huge count from
    // overflowing.
    if (*count < take) take = *count;
  }
  return std::string(text.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(take)));
}

std::int32_t findText(std::string_view needle, std::string_view haystack) {
  // An empty needle counts as not found, although find would report it at the start.
  if (needle.empty() || needle.size() > haystack.size()) return 0;
  std::size_t at = haystack.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

bool containsText(std::string_view needle, std::string_view haystack) {
  return findText(needle, haystack) != 0;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Empty text counts as blank.
bool isBlank(std::string_view text) {
  for (char c : text) {
    if (!isTextBlank(c)) return false;
  }
  return true;
}

// Not symmetric: the left text may be longer, and an empty right text equals any left.
bool textEquals(std::string_view left, std::string_view right) {
  // Byte equality of the prefix; std::string_view compares as unsigned bytes.
  return left.size() >= right.size() && left.substr(0, right.size()) == right;
}

std::string concatText(std::string_view left, std::string_view right) {
  std::string out;
  out.reserve(left.size() + right.size());
  out.append(left);
  out.append(right);
  return out;
}

}  // namespace zephranol
