// CSV fields quoted where they must be.
#include "core/csv_field.h"

namespace zephranol {

std::string csvQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return csvQuoted(text);
}

}  // namespace zephranol
