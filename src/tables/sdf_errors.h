// The errors of the text import: the label their messages carry
// ("Error SDF/1001 ...") and their sub-codes.
#pragma once

namespace zephranol::sdf {

inline constexpr const char* kLabel = "SDF";

inline constexpr unsigned kOpen = 1001;
inline constexpr unsigned kRead = 1010;

}  // namespace zephranol::sdf
