// The lines the input check prints. Every line names its place first, then
// says what a run does with it and, after "; ", what to do about it:
//
//   Matr3.dbf record 2 field 4: a zero cell, ...: each pair with Matr3.dbf
//       stops with a "Data width error" ...; add one to every value ...
//   histcite.net line 12: an empty line after the arcs: ...; delete the line
//   answers: --matrices 1: ...
//   Matr1.dbf, note: found as MATR1.DBF, which a run uses
//
// and last the closing line, "Answers that fit: --matrices 8 --rows 4
// --columns 5" (or "Answers that fit: none, ..." with the reason).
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

#include "core/grouped_count.h"

namespace zephranol {

class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}

  // `kind` groups the findings whose lines are counted together once the
  // first few have been listed, and names them in the line that counts them.
  void finding(const std::string& kind, const std::string& place, const std::string& text);
  // Whether a finding of `kind` would still be listed (not only counted).
  bool listsMore(const std::string& kind) const;
  // `count` findings of `kind` past those listed, counted at once: a gap of
  // millions of missing names costs one call, not millions.
  void countFindings(const std::string& kind, std::uint64_t count);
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
