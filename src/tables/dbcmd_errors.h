// The errors of the table commands: the label their messages carry
// ("Error DBCMD/2001 ...") and their sub-codes.
#pragma once

namespace zephranol::dbcmd {

inline constexpr const char* kLabel = "DBCMD";

inline constexpr unsigned kIllegalAlias = 1010;
inline constexpr unsigned kAliasInUse = 1011;
inline constexpr unsigned kArgument = 1014;
inline constexpr unsigned kWorkareaNotInUse = 2001;
// LOCATE on an empty slot reports a sub-code of its own.
inline constexpr unsigned kLocateWorkarea = 35;

}  // namespace zephranol::dbcmd
