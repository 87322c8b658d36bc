// The errors of the table and index files: the label their messages carry
// ("Error DBFNTX/1001 ...") and their sub-codes.
#pragma once

namespace zephranol::dbfntx {

inline constexpr const char* kLabel = "DBFNTX";

inline constexpr unsigned kOpen = 1001;
inline constexpr unsigned kCreate = 1004;
inline constexpr unsigned kCreateIndex = 1006;
inline constexpr unsigned kRead = 1010;
inline constexpr unsigned kWrite = 1011;
inline constexpr unsigned kCorruption = 1012;
inline constexpr unsigned kDataType = 1020;
// A number too wide for its field, and a table too wide to create (too many
// fields, or records too long).
inline constexpr unsigned kDataWidth = 1021;
inline constexpr unsigned kExclusiveRequired = 1023;
inline constexpr unsigned kWriteNotAllowed = 1025;
// An index key of the wrong kind, or empty.
inline constexpr unsigned kIndexKey = 1026;
inline constexpr unsigned kCreateSortFile = 1060;
inline constexpr unsigned kWriteSortFile = 1061;

}  // namespace zephranol::dbfntx
