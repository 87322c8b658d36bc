// The section headers of the network file. Network tools write them in any
// capitals (`*Arcs`, `*arcs`, `*ARCS`), and every one of those forms opens
// the same section, so a header is found by its letters, not its capitals.
#pragma once

#include <string_view>

namespace zephranol {

// Whether `line` holds `header` anywhere, ASCII capitals not told apart.
bool holdsSectionHeader(std::string_view header, std::string_view line);

}  // namespace zephranol
