// One matrix file read as a run reads it, in one streaming pass: its layout,
// and the cells and records a run would take wrongly or stumble on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

struct CellPlace {
  std::uint32_t record = 0;
  std::uint32_t field = 0;
};

// Cells (or records) of one kind: how many, and where the first few are.
struct CellTally {
  static constexpr std::size_t kPlacesKept = 3;
  std::uint64_t count = 0;
  std::vector<CellPlace> first;
  std::string firstText;  // the first one's text, where that tells more

  void add(std::uint32_t record, std::uint32_t field, std::string_view text = {});
};

// What a field holds as far as a run is concerned.
struct FieldIssue {
  enum class Kind {
    NotNumeric,      // text, logical or date: the totals stop at it
    NameNotPlain,    // a name a run cannot read the field by
    NameRepeated,    // a run reads the earlier field of this name instead
  };
  Kind kind;
  std::uint32_t field = 0;  // from 1
  std::string name;
  char type = 'N';
};

struct MatrixScan {
  enum class State { Read, Missing, NotAFile, Unreadable, NotATable };
  State state = State::Missing;
  std::string problem;  // NotATable, Unreadable: in plain words
  std::uint32_t fieldCount = 0;
  std::uint32_t records = 0;
  std::uint32_t storedRecords = 0;  // the count the header claims
  // Fields from the first one on that a run can add up: numeric, read by
  // their own names.
  std::uint32_t usableFields = 0;
  // Of the fields looked at, the first few; the others only counted.
  static constexpr std::size_t kFieldIssuesKept = 8;
  std::vector<FieldIssue> fieldIssues;
  std::uint32_t moreFieldIssues = 0;
  // The names of the fields a run uses, in their order.
  std::vector<std::string> fieldNames;
  CellTally zero;        // reads as 0, text present
  CellTally empty;       // blank
  CellTally negative;
  CellTally unreadable;  // text a run reads only in part
  CellTally deleted;     // records marked deleted (field 0)
};

// How much of a matrix a run uses: the first `rows` records and the first
// `columns` fields; all of them where not given.
struct ScanLimits {
  std::uint32_t rows = UINT32_MAX;
  std::uint32_t columns = UINT32_MAX;
};

MatrixScan scanMatrix(FileSystem& files, const std::string& name, const ScanLimits& limits);

// How a run reads the text of a numeric field (N, decimals as stored):
// whether it is blank, whether it reads as zero or below it, and whether the
// run's reading takes all of it or stops at a character it does not expect.
struct NumericCell {
  bool blank = false;
  bool zero = false;
  bool negative = false;
  bool partlyRead = false;
};
NumericCell readNumericCell(const char* text, std::size_t length);

}  // namespace zephranol
