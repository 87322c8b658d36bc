// The text operations of the analysis: trimming, cutting, searching, upper
// case and the = comparison of texts. Texts are byte strings; positions
// count from 1; no locale is involved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zephranol {

// Removes leading spaces, tabs, line feeds and carriage returns.
std::string trimLeft(std::string_view text);
// The part of `text` that trimLeft keeps, without a copy.
std::string_view trimLeftView(std::string_view text);
// Removes trailing spaces only.
std::string trimRight(std::string_view text);
// From `start` (0 and 1 both the first character, negative counts from the
// end), `count` characters at most, or to the end without a count.
std::string substring(std::string_view text, std::int64_t start,
                      std::optional<std::int64_t> count = std::nullopt);
// Position (from 1) of the first occurrence, 0 when absent or needle empty.
std::int32_t findText(std::string_view needle, std::string_view haystack);
bool containsText(std::string_view needle, std::string_view haystack);
// a..z to A..Z, every other byte unchanged.
std::string upperCase(std::string_view text);
// Every byte a space, tab, carriage return or line feed (empty text too).
bool isBlank(std::string_view text);
// The = of texts with exact comparison off: left starts with right.
bool textEquals(std::string_view left, std::string_view right);
std::string concatText(std::string_view left, std::string_view right);

}  // namespace zephranol
