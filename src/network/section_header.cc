// Finding a section header in a line of the network file.
#include "network/section_header.h"

#include "values/text_ops.h"

namespace zephranol {

namespace {
// Kept in capitals, since they are compared with the upper-cased word.
constexpr std::string_view kListHeaders[] = {"*ARCSLIST", "*EDGESLIST"};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool holdsSectionHeader(std::string_view header, std::string_view line) {
  return containsText(upperCase(header), upperCase(line));
}

std::string_view listSectionHeader(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  // The npos test must come first, as a blank line has no character at start.
  if (start == std::string_view::npos || line[start] != '*') return {};
  std::size_t end = start + 1;
  while (end < line.size() && isAsciiLetter(line[end])) ++end;
  // For "  *Arcslist :3" start is 2 and end 11, giving "*Arcslist"; a plain "*Arcs" matches
  // neither header.
  const std::string_view word = line.substr(start, end - start);
  const std::string upper = upperCase(word);
  for (std::string_view header : kListHeaders) {
    // Returns the view into line, not the local upper-cased copy, so it lasts only as long as the
    // caller's text.
    if (upper == header) return word;
  }
  return {};
}

}  // namespace zephranol
