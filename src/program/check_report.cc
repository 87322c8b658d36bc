// Printing the check's lines, a few of each kind.
#include "program/check_report.h"

namespace zephranol {

namespace {
// Enough to show the pattern of a fault without burying the other findings.
constexpr std::uint64_t kLinesPerKind = 8;
}  // namespace

void CheckReport::finding(const std::string& kind, const std::string& place,
                          const std::string& text) {
  // Counted before the listing limit is looked at, so findings() gives the full total whether or
  // not a line is printed.
  ++findings_;
  Kind& k = kinds_[kind];
  // With a limit of 8, the ninth finding of a kind prints nothing and only raises `unlisted`.
  if (k.listed == kLinesPerKind) {
    ++k.unlisted;
    return;
  }
  ++k.listed;
  out_ << place << ": " << text << '\n';
}

bool CheckReport::listsMore(const std::string& kind) const {
  const auto it = kinds_.find(kind);
  // A kind without an entry has listed nothing yet, so its next finding would be printed.
  return it == kinds_.end() || it->second.listed < kLinesPerKind;
}

void CheckReport::countFindings(const std::string& kind, std::uint64_t count) {
  // Returning here keeps a zero count from creating an entry in the map.
  if (count == 0) return;
  findings_ += count;
  kinds_[kind].unlisted += count;
}

void CheckReport::note(const std::string& place, const std::string& text) {
  out_ << place << ", note: " << text << '\n';
}

void CheckReport::countUnlisted() {
  for (const auto& [kind, k] : kinds_) {
    if (k.unlisted == 0) continue;
    out_ << kind << ": " << k.unlisted << " more like the " << k.listed
         << " above, not listed\n";
  }
  // A second call then repeats no count line; findings_ keeps its total.
  kinds_.clear();
}

void CheckReport::closingLine(const std::string& text) { out_ << text << '\n'; }

std::string placeIn(const std::string& file, const std::string& where) {
  return where.empty() ? file : file + " " + where;
}

}  // namespace zephranol
