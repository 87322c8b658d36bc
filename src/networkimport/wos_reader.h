// Web of Science's exports read into records: the plain-text "Full Record
// and Cited References" export (savedrecs.txt) and the tab-delimited one.
//
// Plain text: a file starts "FN ..." and "VR ..."; each record runs from
// "PT" to "ER"; a line is a two-letter tag (letters or digits), a space and
// its value, or a continuation of the tag above it indented by three
// spaces (any blanks); "EF" ends the file. Authors (AU, AF) and cited references (CR)
// are one to a line; other values continued on the next line are joined
// with a space.
//
// Tab-delimited: a header row of the same tags, then one record a row,
// fields between tabs; authors and cited references separated by "; ".
// UTF-8 with or without a byte-order mark (UTF-16 is made UTF-8 before, by
// input_text.h), LF or CR LF.
//
// What a record takes: UT (its id), the first author of AU (else AF,
// else CA, the group author), PY (the year; a record without one has
// none: early access alone is not a year of publication), J9 (else JI,
// else SO, in capitals), VL, BP, DI, TI, TC and every CR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "networkimport/export_record.h"

namespace zephranol {

// Whether the text starts as each export does: the FN and VR lines; a
// header row of tags starting with PT.
bool isWosPlainText(std::string_view bytes);
bool isWosTabDelimited(std::string_view bytes);

// Throws NetworkInputError, naming `name` and the line, for a record that
// does not end (no ER before the next PT or the end).
std::vector<ExportRecord> readWosPlainText(std::string_view bytes, const std::string& name);
std::vector<ExportRecord> readWosTabDelimited(std::string_view bytes, const std::string& name);

}  // namespace zephranol
