// The section headers of the network file. Network tools write them in any
// capitals (`*Arcs`, `*arcs`, `*ARCS`), and every one of those forms opens
// the same section, so a header is found by its letters, not its capitals.
//
// Pajek also writes links as list sections, `*Arcslist` and `*Edgeslist`:
// each of their lines is a node followed by every node it links to. The
// first of them holds "*Arcs" too, so it is told apart by its whole word.
#pragma once

#include <string_view>

namespace zephranol {

// Whether `line` holds `header` anywhere, ASCII capitals not told apart.
bool holdsSectionHeader(std::string_view header, std::string_view line);

// The header word of a list section (`*Arcslist`, `*Edgeslist`, in any
// capitals) that `line` opens, as the line writes it: the word after any
// leading blanks, its letters up to the first character that is none. Empty
// when the line opens no list section.
std::string_view listSectionHeader(std::string_view line);

}  // namespace zephranol
