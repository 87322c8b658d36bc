// Labels of the network made UTF-8 for the exports. A run keeps the bytes
// of histcite.net as they are; the exports must say what they mean. A
// network whose labels are all valid UTF-8 (as Python, networkx and other
// present-day tools write Pajek files) is taken as UTF-8; any other is
// taken as Windows-1252, the code page in which HistCite, a Windows
// program, writes its exports (Latin-1 with letters such as the euro sign
// and curly quotes in 0x80-0x9F). Control characters, which XML cannot
// carry, become U+FFFD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zephranol {

enum class LabelBytes { Utf8, Windows1252 };

bool isValidUtf8(std::string_view bytes);

// Utf8 when every label is valid UTF-8, else Windows1252.
LabelBytes labelBytesOf(const std::vector<std::string_view>& labels);

// The label as UTF-8 text without control characters other than the tab.
std::string labelToUtf8(std::string_view label, LabelBytes bytes);

}  // namespace zephranol
