// Small text helpers shared by the readers of --network: a byte-order mark
// and line ends taken off, lines walked one by one, whole numbers read, and
// the input's own text made fit to show in a message (control bytes escaped,
// long texts cut), since a message must never carry a file's escape
// sequences to the terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephranol {

// The bytes as UTF-8: a text that starts with UTF-16's little-endian
// byte-order mark (as Web of Science writes its tab-delimited export for
// Windows) made UTF-8, its mark kept as UTF-8's; any other as it is. A
// lone surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::string bytes);

// The text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);

// The lines of a text, LF or CR LF ended (a last line without its line end
// included), each without its line end; `number()` counts from 1.
class LineWalk {
 public:
  explicit LineWalk(std::string_view text) : rest_(withoutByteOrderMark(text)) {}
  // The next line, or nothing at the end.
  std::optional<std::string_view> next();
  std::size_t number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
  bool done_ = false;
};

// The text without blanks (spaces, tabs) at either end.
std::string_view trimBlanks(std::string_view text);

// The words of a line, split at blanks; a word starting with a double quote
// runs to the next double quote (Pajek's quoted labels).
std::vector<std::string_view> lineWords(std::string_view line);

// A whole number of digits only (a sign not allowed), or nothing.
std::optional<long> wholeNumber(std::string_view text);

// A year as an attribute or a partition writes it: "1967", "1967.0",
// "1967-05-01", "1967.0000"; from 1000 to 2999, else nothing.
std::optional<int> yearValue(std::string_view text);

// The text as a message may show it: control bytes and DEL written as
// \xHH, cut to `most` bytes with "..." after.
std::string shownText(std::string_view text, std::size_t most = 60);


// Letters compared without case (ASCII).
bool sameWord(std::string_view a, std::string_view b);

}  // namespace zephranol
