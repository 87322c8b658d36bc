// The end mark 0x1A (Ctrl+Z): the last byte of a table file and of the text
// files a run writes, and where the import of a text file stops.
#pragma once

namespace zephranol {

inline constexpr char kEndMark = 0x1A;

}  // namespace zephranol
