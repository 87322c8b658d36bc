// The errors of the text import: the label their messages carry
// ("Error SDF/1001 ...") and their sub-codes.
#pragma once

namespace zephranol::sdf {

inline constexpr const char* kLabel = "SDF";

inline constexpr unsigned kOpen = 1001;
inline constexpr unsigned kRead = 1010;
// A network whose links are a list section (*Arcslist, *Edgeslist), which
// the arc lines cannot be read from; only Quit is offered.
inline constexpr unsigned kListSection = 1020;

}  // namespace zephranol::sdf
