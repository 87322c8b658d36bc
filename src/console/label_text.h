// Labels of the network: their bytes made UTF-8 for the exports, and the
// year they carry for the historiograph and the network converter. A run keeps the bytes
// of histcite.net as they are; the exports must say what they mean. A
// network whose labels are all valid UTF-8 (as Python, networkx and other
// present-day tools write Pajek files) is taken as UTF-8; any other is
// taken as Windows-1252, the code page in which HistCite, a Windows
// program, writes its exports (Latin-1 with letters such as the euro sign
// and curly quotes in 0x80-0x9F). Control characters, which XML cannot
// carry, become U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephranol {

enum class LabelBytes { Utf8, Windows1252 };

bool isValidUtf8(std::string_view bytes);

// Utf8 when every label is valid UTF-8, else Windows1252.
LabelBytes labelBytesOf(const std::vector<std::string_view>& labels);

// The label as UTF-8 text without control characters other than the tab,
// nor the noncharacters U+FFFE and U+FFFF (each becomes U+FFFD).
std::string labelToUtf8(std::string_view label, LabelBytes bytes);

// Any bytes as text an XML 1.0 document may hold: valid UTF-8 whose every
// character XML allows (tab, line feed, carriage return, U+0020 and above
// but for U+FFFE and U+FFFF); each byte that is not part of a UTF-8
// sequence and each character XML forbids becomes U+FFFD. Escaping the
// markup characters is left to the writer.
std::string xmlSafeUtf8(std::string_view text);

// The year a label carries, from 1000 to 2999: the first field between
// commas that is four digits, as HistCite writes its labels ("AUTHOR 12,
// 1998, J DOC" gives 1998); else the first group of four digits standing
// apart from letters and digits ("SMITH J 1998 J DOC" gives 1998; "V1234"
// and "12345" give none).
std::optional<int> labelYear(std::string_view label);

}  // namespace zephranol
