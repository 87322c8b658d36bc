// Walking the records of a CSV text.
#include "networkimport/csv_walk.h"

#include "networkimport/input_text.h"

namespace zephranol {

CsvWalk::CsvWalk(std::string_view text, char separator)
    : rest_(withoutByteOrderMark(text)), separator_(separator) {}

bool CsvWalk::next(std::vector<std::string>& fields) {
  fields.clear();
  if (rest_.empty()) return false;
  ++line_;
  record_ = line_;
  std::string field;
  bool quoted = false;
  std::size_t i = 0;
  const auto endField = [&] {
    fields.push_back(std::string(trimBlanks(field)));
    field.clear();
  };
  for (; i < rest_.size(); ++i) {
    const char c = rest_[i];
    if (quoted) {
      // The bytes up to the next quote go in at once: the references of an
      // export are long quoted fields.
      const std::size_t quote = rest_.find('"', i);
      const std::size_t end = quote == std::string_view::npos ? rest_.size() : quote;
      const std::string_view run = rest_.substr(i, end - i);
      for (char r : run) line_ += r == '\n' ? 1 : 0;
      field += run;
      i = end;
      if (end == rest_.size()) break;
      if (i + 1 < rest_.size() && rest_[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator_) {
      endField();
    } else if (c == '\n') {
      break;
    } else {
      field += c;
    }
  }
  endField();
  rest_.remove_prefix(i < rest_.size() ? i + 1 : rest_.size());
  return true;
}

}  // namespace zephranol
