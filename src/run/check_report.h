// The lines the input check prints. Every line names its place first, then
// says what a run does with it and, after "; ", what to do about it:
//
//   Matr3.dbf record 2 field 4: zero cell ...; add one to every value ...
//   histcite.net line 12: ...; delete the line
//   answers: ...
//
// A finding is something a run stumbles on or silently gets wrong; a note
// (", note: " after the place) tells how a run takes something it reads
// fine. Only findings make the check fail. Findings of one kind stop being
// listed after a few lines; one line then counts the rest of that kind.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace zephranol {

class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}

  // `kind` groups the findings whose lines are counted together once the
  // first few have been listed; `rest` says what the counted ones are.
  void finding(const std::string& kind, const std::string& place, const std::string& text);
  void note(const std::string& place, const std::string& text);
  // The count lines of the kinds that had more lines than were listed.
  void countUnlisted();
  void closingLine(const std::string& text);

  std::uint64_t findings() const { return findings_; }

 private:
  struct Kind {
    std::uint64_t listed = 0;
    std::uint64_t unlisted = 0;
  };
  std::ostream& out_;
  std::map<std::string, Kind> kinds_;
  std::uint64_t findings_ = 0;
};

// "record 2 field 4", "line 12": a place inside a file.
std::string placeIn(const std::string& file, const std::string& where);

}  // namespace zephranol
