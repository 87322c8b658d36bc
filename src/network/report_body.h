// The body of an arc report: the lines of the transition table's records,
// in record order.
//
// The run thread walks the table and reads the records; their lines are
// formatted ahead on worker threads, a block of records at a time, and the
// run thread prints them in record order, looking at the keyboard before
// each record's lines. The screen, the report file and the transcript get
// the lines in the order of the one-thread walk, whatever the number of
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "network/report_lines.h"

namespace zephranol {

struct RunContext;

// One record as a report reads it.
struct ReportRecord {
  TransitionFields fields;
  bool revised = false;
};

// The lines of a block of records, one after another.
class ReportLines {
 public:
  void clear() {
    text_.clear();
    ends_.clear();
  }
  void add(void (*append)(std::string&, const TransitionFields&), const TransitionFields& t) {
    append(text_, t);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view line(std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

// Reads the current record into `record`; false when it gives no lines.
using ReadReportRecord = std::function<bool(ReportRecord& record)>;
// Adds the lines of one record. Runs on any thread: it may only compute.
using FormatReportRecord = void (*)(ReportLines& lines, const ReportRecord& record);

// From the current record of the current table to its end: every record is
// read with `read`, and the lines `format` makes of it are printed as
// console lines. Stops when the run's end is requested.
void writeReportBody(RunContext& ctx, const ReadReportRecord& read, FormatReportRecord format);

}  // namespace zephranol
