// One field of the CSV files the program writes (citations.csv,
// papers.csv), as RFC 4180 has it.
#pragma once

#include <string>
#include <string_view>

namespace zephranol {

// In double quotes, quotes doubled, when it holds a comma, a double quote,
// CR or LF; as it is otherwise.
std::string csvField(std::string_view text);

// Always in double quotes, quotes doubled.
std::string csvQuoted(std::string_view text);

}  // namespace zephranol
