// The body of an arc report: the lines of the transition table's records,
// in record order.
//
// The run thread walks the table and reads the records; their fields are
// decoded and their lines formatted ahead on worker threads, a block of
// records at a time, and the run thread prints the lines in record order,
// looking at the keyboard before each record's lines. The screen, the report
// file and the transcript get the lines in the order of the one-thread walk,
// whatever the number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/report_lines.h"
#include "tables/table_format.h"

namespace zephranol {

struct RunContext;
class TableSlots;

// Whether reading a transition record takes its legs (the first and second
// leg and the node between them) or leaves them.
enum class LegFields { Left, Read };

// The records a report body prints: every record, or the revised ones
// alone, whose legs are read as well.
enum class ReportRecords { Every, RevisedWithLegs };

// Where a report finds the fields of a transition record.
struct TransitionLayout {
  std::vector<FieldDesc> fields;
  // Field positions from 1; 0 for a field the table does not have.
  int citing = 0, cited = 0, value = 0, firstLeg = 0, secondLeg = 0, via = 0;

  // The current table's layout.
  static TransitionLayout of(TableSlots& tables);
  // The fields of the record with these bytes, as reading them one by one
  // from the table gives them.
  void decode(const char* record, LegFields legs, TransitionFields& t) const;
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

// Adds the lines of one record, revised or not. Runs on any thread: it may
// only compute.
using FormatReportRecord = void (*)(ReportLines& lines, const TransitionFields& t, bool revised);

// From the current record of the current table to its end: the lines that
// `format` makes of each record that `which` names are printed as console
// lines. Stops when the run's end is requested.
void writeReportBody(RunContext& ctx, const TransitionLayout& layout, ReportRecords which,
                     FormatReportRecord format);

}  // namespace zephranol
