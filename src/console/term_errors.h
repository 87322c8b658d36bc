// The errors of transcript files: the label their messages carry
// ("Error TERM/2013 ...") and their sub-codes.
#pragma once

namespace zephranol::term {

inline constexpr const char* kLabel = "TERM";

inline constexpr unsigned kCreate = 2013;
inline constexpr unsigned kWrite = 2014;

}  // namespace zephranol::term
