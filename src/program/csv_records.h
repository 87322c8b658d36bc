// The records of a CSV file as spreadsheets write it (RFC 4180): an optional
// UTF-8 byte-order mark, lines ended by CR LF or LF, fields separated by
// commas, or by semicolons where the first line has no comma but a
// semicolon; a field in double quotes may hold separators, line ends and
// doubled quotes. Pure: works on the file's bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephranol {

struct CsvRecord {
  std::size_t line = 1;  // the line it starts on, from 1
  std::vector<std::string> fields;
};

struct CsvParse {
  char separator = ',';
  std::vector<CsvRecord> records;
  // The line of a quoted field that the file ends inside, when it does.
  std::optional<std::size_t> unclosedQuoteLine;
};

// The separator the first line uses: ';' when it holds one outside quotes
// and no comma there, else ','.
char csvSeparator(std::string_view bytes);

// Every record; the line end after the last one adds no empty record.
CsvParse parseCsv(std::string_view bytes);

}  // namespace zephranol
