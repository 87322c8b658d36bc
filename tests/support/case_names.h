// Readable names and printouts for the cases of parameterized tests, which
// gtest would otherwise show as dumps of their bytes: a name from the words
// of a case's description, a name from the text a case reads, and numbers
// printed with their kind and format.
#pragma once

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "core/value.h"

namespace zephranol {

namespace testsupport {

// "beyond 1 MB, says a quarter" gives "Beyond1MBSaysAQuarter".
inline std::string wordsName(std::string_view words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(u)) : c;
    wordStart = false;
  }
  return name.empty() ? "Empty" : name;
}

// Letters and digits stay, every other byte is spelled out, so that texts
// that differ only in their signs still give different names:
// " -3.25" gives "SpaceMinus3Point25".
inline std::string textName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u)) {
      name += c;
      continue;
    }
    switch (c) {
      case ' ': name += "Space"; break;
      case '\t': name += "Tab"; break;
      case '+': name += "Plus"; break;
      case '-': name += "Minus"; break;
      case '*': name += "Times"; break;
      case '/': name += "Over"; break;
      case '.': name += "Point"; break;
      case '(': name += "Open"; break;
      case ')': name += "Close"; break;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "X%02X", u);
        name += hex;
      }
    }
  }
  return name.empty() ? "Empty" : name;
}

}  // namespace testsupport

// A number as "int32 12 (width 5)" or "double 1.5 (width 5, 0 decimals)".
inline void PrintTo(const NumValue& n, std::ostream* out) {
  switch (n.kind) {
    case NumKind::Int32: *out << "int32 " << n.integer; break;
    case NumKind::Int64: *out << "int64 " << n.integer; break;
    case NumKind::Double: {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", n.real);
      *out << "double " << text;
    }
  }
  *out << " (width " << n.width;
  if (n.kind == NumKind::Double) *out << ", " << n.decimals << " decimals";
  *out << ')';
}

}  // namespace zephranol
