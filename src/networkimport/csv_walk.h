// The records of a CSV text, one at a time, as RFC 4180 quotes them: a
// quoted field may hold the separator, doubled quotes and line ends; blanks
// around an unquoted field are dropped. Shared by the edge lists, the lists
// of papers and Scopus's export.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zephranol {

class CsvWalk {
 public:
  CsvWalk(std::string_view text, char separator);

  // The fields of the next record, or false at the end of the text.
  bool next(std::vector<std::string>& fields);

  // The line the last record started on, from 1.
  std::size_t line() const { return record_; }

 private:
  std::string_view rest_;
  char separator_;
  std::size_t line_ = 0;
  std::size_t record_ = 0;
};

}  // namespace zephranol
