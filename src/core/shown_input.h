// Text from an input file made fit to quote in a message: control bytes
// (and DEL) written as \xHH, so that a file's escape sequences never reach
// the terminal through a message, and a long text cut with its size after
// it, so that one huge cell or name never becomes a huge line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zephranol {

// Bytes of an input's text a message quotes at most.
inline constexpr std::size_t kShownInputBytes = 60;

// "A\x1B[2J" for "A", ESC, "[2J"; a text longer than `most` bytes is cut to
// them and followed by "... (20,971,520 bytes)".
std::string shownInput(std::string_view text, std::size_t most = kShownInputBytes);

// The text whole, its control bytes and DEL written as \xHH.
std::string withControlBytesShown(std::string_view text);

}  // namespace zephranol
