// Generic error descriptions and the one message format of a RunError.
#include "core/run_error.h"

#include <array>
#include <string_view>

namespace zephranol {

namespace {

// Turns generic codes into words, builds error records from their parts and joins a record into
// one line of text. The table is read by position, so the entry at index n must stay the text of
// code n, and a code without a text keeps its place with an empty string. A record gets its text
// from the table when it is built, and the formatter goes back to the table if that text is empty.
constexpr std::array<std::string_view, 51> kDescriptions = {
    "Unknown error",                // 0
    "Argument error",               // 1
    "Bound error",                  // 2
    "String overflow",              // 3
    "Numeric overflow",             // 4
    "Zero divisor",                 // 5
    "Numeric error",                // 6
    "Syntax error",                 // 7
    "Operation too complex",        // 8
    "",                             // 9
    "",                             // 10
    "Memory low",                   // 11
    "Undefined function",           // 12
    "No exported method",           // 13
    "Variable does not exist",      // 14
    "Alias does not exist",         // 15
    "No exported variable",         // 16
    "Illegal characters in alias",  // 17
    "Alias already in use",         // 18
    "",                             // 19
    "Create error",                 // 20
    "Open error",                   // 21
    "Close error",                  // 22
    "Read error",                   // 23
    "Write error",                  // 24
    "Print error",                  // 25
    "",                             // 26
    "",                             // 27
    "",                             // 28
    "",                             // 29
    "Operation not supported",      // 30
    "Limit exceeded",               // 31
    "Corruption detected",          // 32
    "Data type error",              // 33
    "Data width error",             // 34
    "Workarea not in use",          // 35
    "Workarea not indexed",         // 36
    "Exclusive required",           // 37
    "Lock required",                // 38
    "Write not allowed",            // 39
    "Append lock failed",           // 40
    "Lock failure",                 // 41
    "",                             // 42
    "",                             // 43
    "",                             // 44
    "Object destructor failure",    // 45
    "array access",                 // 46
    "array assign",                 // 47
    "array dimension",              // 48
    "not an array",                 // 49
    "conditional",                  // 50
};

// An empty text counts as blank too, since the loop then has nothing to reject.
bool isBlankText(std::string_view t) {
  for (char c : t) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

std::string genericDescription(unsigned genCode) {
  // Codes from 51 up would index past the table; they give the same empty string as a gap such as
  // 9.
  if (genCode >= kDescriptions.size()) return {};
  return std::string(kDescriptions[genCode]);
}

RunError makeError(std::string subSystem, unsigned genCode, unsigned subCode,
                   std::string operation, std::string fileName,
                   unsigned osCode) {
  // Fields without a parameter here, such as severity (2) and the three can flags (false), keep
  // the defaults of RunError.
  RunError e;
  e.subSystem = std::move(subSystem);
  e.genCode = genCode;
  e.subCode = subCode;
  e.description = genericDescription(genCode);
  e.operation = std::move(operation);
  e.fileName = std::move(fileName);
  e.osCode = osCode;
  return e;
}

std::string formatErrorMessage(const RunError& e) {
  std::string m = "Error ";
  m += e.subSystem.empty() ? "???" : e.subSystem;
  m += '/';
  m += e.subCode != 0 ? std::to_string(e.subCode) : "???";
  const std::string description =
      e.description.empty() ? genericDescription(e.genCode) : e.description;
  // For a code such as 9 both sources can be empty; the two spaces are then left out along with
  // the text.
  if (!description.empty()) {
    m += "  ";
    m += description;
  }
  // The file name wins over the operation, and only one is shown: BASE, generic code 21, subcode 7
  // and file A.DBF give "Error BASE/7  Open error: A.DBF", whatever the operation. The osCode is
  // not put into this text.
  if (!isBlankText(e.fileName)) {
    m += ": ";
    m += e.fileName;
  } else if (!isBlankText(e.operation)) {
    m += ": ";
    m += e.operation;
  }
  return m;
}

}  // namespace zephranol
