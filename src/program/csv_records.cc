// Splitting CSV bytes into records and fields.
#include "program/csv_records.h"

namespace zephranol {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kQuote = '"';

std::string_view withoutMark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}
}  // namespace

char csvSeparator(std::string_view bytes) {
  bytes = withoutMark(bytes);
  bool quoted = false;
  bool semicolon = false;
  for (char c : bytes) {
    if (c == kQuote) {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '\n') break;
      if (c == ',') return ',';
      if (c == ';') semicolon = true;
    }
  }
  return semicolon ? ';' : ',';
}

CsvParse parseCsv(std::string_view bytes) {
  CsvParse result;
  result.separator = csvSeparator(bytes);
  bytes = withoutMark(bytes);
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < bytes.size()) {
    CsvRecord record{line, {}};
    std::string field;
    bool recordEnded = false;
    while (!recordEnded) {
      if (i < bytes.size() && bytes[i] == kQuote) {
        // A quoted field: up to the quote that is not doubled.
        const std::size_t openedOn = line;
        ++i;
        bool closed = false;
        while (i < bytes.size()) {
          const char c = bytes[i++];
          if (c == kQuote) {
            if (i < bytes.size() && bytes[i] == kQuote) {
              field += kQuote;
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (!closed) {
          result.unclosedQuoteLine = openedOn;
          return result;
        }
      }
      // Unquoted text, or what follows a closing quote, up to a separator or
      // a line end.
      while (i < bytes.size() && bytes[i] != result.separator && bytes[i] != '\n') {
        field += bytes[i++];
      }
      if (i < bytes.size() && bytes[i] == result.separator) {
        ++i;
        record.fields.push_back(std::move(field));
        field.clear();
        continue;
      }
      // A line end (LF, with the CR before it) or the end of the bytes.
      if (!field.empty() && field.back() == '\r') field.pop_back();
      record.fields.push_back(std::move(field));
      if (i < bytes.size()) {
        ++i;
        ++line;
      }
      recordEnded = true;
    }
    result.records.push_back(std::move(record));
  }
  return result;
}

}  // namespace zephranol
