// Reading a matrix file for the check: the header and descriptors as a run
// opens them, then the used records in large blocks, each used numeric cell
// classified where it lies in the block (nothing allocated per cell).
#include "program/matrix_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/value.h"
#include "program/check_file.h"
#include "tables/field_codec.h"
#include "tables/little_endian.h"
#include "tables/table_format.h"
#include "values/char_classes.h"

namespace zephranol {

namespace {

// Records are read in blocks of about this size: few system calls, and a
// bounded buffer whatever the size of the file.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;


// A name that a run, reading the field by its name, takes for that name
// (anything else it reads as an expression: 1990 is the number 1990).
bool isPlainName(const std::string& name) {
  return !name.empty() && isNameStart(name[0]) && std::all_of(name.begin(), name.end(), isNameChar);
}

bool isNumericType(char type) { return type == 'N' || type == 'F'; }

// A numeric field among the columns looked at. position counts all fields of the file, so numbers
// are skipped where a field of another type stands between. offset runs from the record's first
// byte, the deletion flag. desc points into the vector of fields that scanMatrix holds, which must
// neither go nor grow while these are in use.
struct UsedField {
  std::uint32_t position = 0;  // from 1
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool plainNumeric = false;  // an N field, whose text the short walk can read
  const FieldDesc* desc = nullptr;
};

// Nearly every cell is blanks and then digits, perhaps with a point, not all
// of them zeros: nothing to note, decided in one short walk.
inline bool isPlainCount(const char* text, std::size_t length) {
  const char* p = text;
  const char* const end = text + length;
  while (p < end && *p == ' ') ++p;
  const char* const digits = p;
  // Gathers the bits of all digits, so it stays 0 only while each digit is 0: "  120" leaves 3 and
  // is plain, "  0.0" leaves 0 and goes on to classifyCell.
  unsigned nonZero = 0;
  bool point = false;
  for (; p < end; ++p) {
    // Unsigned, so that a character below '0' wraps to a huge number and the one comparison with
    // 10 rules out both sides.
    const unsigned digit = static_cast<unsigned>(*p) - '0';
    if (digit < 10) {
      nonZero |= digit;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      // Not a verdict on the cell: "-5", or "12 " with a blank after it, also ends here and is
      // then judged by classifyCell.
      return false;
    }
  }
  return nonZero != 0 && p != digits;
}

// Enters one cell in the tallies. A cell can stand in two of them: "abc" in an N field is both
// unreadable and zero, "-5x" both unreadable and negative.
void classifyCell(MatrixScan& scan, const UsedField& f, const char* record,
                  std::uint32_t recordNumber) {
  const char* text = record + f.offset;
  const std::size_t length = f.length;
  NumericCell cell;
  if (f.plainNumeric) {
    cell = readNumericCell(text, length);
  } else {
    // Float fields may carry an exponent; their value decides.
    cell.blank = std::all_of(text, text + length, isTextBlank);
    // decodeField gets the whole record, not the cell's text. Taking a NumValue out relies on
    // lookAtFields having let through N and F fields alone.
    const Value v = decodeField(*f.desc, record);
    const double d = std::get<NumValue>(v).asDouble();
    cell.zero = d == 0.0;
    cell.negative = d < 0.0;
  }
  // Tested first, because a blank cell also has the value zero and would otherwise be counted as
  // empty and as zero.
  if (cell.blank) {
    scan.empty.add(recordNumber, f.position);
    return;
  }
  if (cell.partlyRead) scan.unreadable.add(recordNumber, f.position, std::string_view(text, length));
  if (cell.zero) {
    scan.zero.add(recordNumber, f.position, std::string_view(text, length));
  } else if (cell.negative) {
    scan.negative.add(recordNumber, f.position, std::string_view(text, length));
  }
}

// Fills the outputs and returns true, or sets scan.state and returns false; the outputs count only
// after true. For NotATable the problem is worded here, while for Unreadable scanMatrix words it
// from the file's system error.
bool readLayout(CheckFile& file, MatrixScan& scan, std::vector<FieldDesc>& fields,
                std::uint32_t& headerLength, std::uint32_t& recordLength) {
  HeaderBytes header{};
  if (file.size() < kHeaderSize) {
    scan.state = MatrixScan::State::NotATable;
    scan.problem = file.size() == 0 ? "the file is empty" : "the file is shorter than a table header";
    return false;
  }
  if (file.readAt(0, reinterpret_cast<char*>(header.data()), kHeaderSize) !=
      static_cast<long long>(kHeaderSize)) {
    scan.state = MatrixScan::State::Unreadable;
    return false;
  }
  if (!isAcceptedVersion(header[0])) {
    scan.state = MatrixScan::State::NotATable;
    scan.problem = "its first byte is not that of a dBASE table";
    return false;
  }
  headerLength = storedHeaderLength(header);
  const std::size_t slots = descriptorSlotCount(headerLength);
  std::vector<std::uint8_t> descriptors(slots * kDescriptorSize);
  const long long got = file.readAt(kHeaderSize, reinterpret_cast<char*>(descriptors.data()),
                                    descriptors.size());
  // A failed read has to be told apart before the cast below, which would turn a negative result
  // into a huge size.
  if (got < 0) {
    scan.state = MatrixScan::State::Unreadable;
    return false;
  }
  if (static_cast<std::size_t>(got) != descriptors.size()) {
    scan.state = MatrixScan::State::NotATable;
    scan.problem = "the file ends inside its field descriptions (a damaged header)";
    return false;
  }
  DecodedLayout layout = decodeDescriptors(descriptors);
  if (layout.fault != LayoutFault::None) {
    scan.state = MatrixScan::State::NotATable;
    scan.problem = layout.fault == LayoutFault::EmptyName
                       ? "a field without a name (a damaged header)"
                       : "a field of a type dBASE III does not know (a damaged header)";
    return false;
  }
  fields = std::move(layout.fields);
  recordLength = layout.recordLength;
  scan.fieldCount = static_cast<std::uint32_t>(fields.size());
  // The records to scan follow from the file's size and the two lengths. The count the header
  // itself states, in the four bytes from byte 4, is merely kept beside it.
  scan.records = recordCountFor(file.size(), headerLength, recordLength);
  scan.storedRecords = loadLe32(header.data() + 4);
  return true;
}

// Walks all fields, even those beyond columns, since usableFields is the length of the faultless
// run from the first field: for types N, N, C, N with distinct plain names it is 2, whatever
// columns says. Names, issues and used stop at columns.
void lookAtFields(MatrixScan& scan, const std::vector<FieldDesc>& fields, std::uint32_t columns,
                  std::vector<UsedField>& used) {
  std::unordered_map<std::string, std::uint32_t> firstWithName;
  bool stillUsable = true;
  for (std::uint32_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    const std::uint32_t position = i + 1;
    // Names of non-numeric fields are entered too, so a numeric field that repeats one counts as
    // repeated.
    const auto [first, isFirst] = firstWithName.emplace(f.name, position);
    std::optional<FieldIssue::Kind> issue;
    // A field gets one issue at most, the first that applies: a character field with a repeated
    // name is reported as not numeric.
    if (!isNumericType(f.type)) {
      issue = FieldIssue::Kind::NotNumeric;
    } else if (!isPlainName(f.name)) {
      issue = FieldIssue::Kind::NameNotPlain;
    } else if (!isFirst) {
      issue = FieldIssue::Kind::NameRepeated;
    }
    if (issue) stillUsable = false;
    if (stillUsable) scan.usableFields = position;
    if (position > columns) continue;
    scan.fieldNames.push_back(f.name);
    if (issue) {
      if (scan.fieldIssues.size() < MatrixScan::kFieldIssuesKept) {
        scan.fieldIssues.push_back(FieldIssue{*issue, position, f.name, f.type});
      } else {
        ++scan.moreFieldIssues;
      }
    }
    // A numeric field with an issue of name still has its cells checked.
    if (isNumericType(f.type)) {
      used.push_back(UsedField{position, f.offset, f.length, f.type == 'N', &f});
    }
  }
}

}  // namespace

// Counts each cell but keeps the places of the first kPlacesKept only, so memory stays bounded
// however many cells are noted. The text is that of the first cell alone.
void CellTally::add(std::uint32_t record, std::uint32_t field, std::string_view text) {
  ++count;
  if (first.size() < kPlacesKept) first.push_back(CellPlace{record, field});
  if (count == 1 && !text.empty()) firstText.assign(text);
}

// Reads blanks, a sign, then digits with at most one point, and stops at the first other
// character. The flags describe the part read: "12a" is partly read and not zero, "1.2.3" stops at
// the second point.
NumericCell readNumericCell(const char* text, std::size_t length) {
  NumericCell cell;
  std::size_t i = 0;
  while (i < length && isTextBlank(text[i])) ++i;
  if (i == length) {
    cell.blank = true;
    cell.zero = true;
    return cell;
  }
  bool minus = false;
  if (text[i] == '-' || text[i] == '+') {
    minus = text[i] == '-';
    ++i;
  }
  bool digits = false;
  bool nonZeroDigit = false;
  bool point = false;
  for (; i < length; ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      digits = true;
      nonZeroDigit = nonZeroDigit || c != '0';
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A number may stand at the left of its field, blanks after it.
  std::size_t rest = i;
  while (rest < length && isTextBlank(text[rest])) ++rest;
  cell.partlyRead = !digits || rest != length;
  cell.zero = !nonZeroDigit;
  // The sign alone does not make a cell negative: "-0.0" is zero.
  cell.negative = minus && nonZeroDigit;
  return cell;
}

// Opens the file, reads its layout, picks the fields, then walks the records block by block.
// Whatever fails, the scan comes back with its state saying so, and tallies made before a failed
// read cover only part of the matrix.
MatrixScan scanMatrix(FileSystem& files, const std::string& name, const ScanLimits& limits) {
  MatrixScan scan;
  CheckFile file(files, name);
  switch (file.state()) {
    case CheckFile::State::Open:
      break;
    case CheckFile::State::Missing:
      scan.state = MatrixScan::State::Missing;
      return scan;
    case CheckFile::State::NotAFile:
      scan.state = MatrixScan::State::NotAFile;
      return scan;
    case CheckFile::State::Unreadable:
      scan.state = MatrixScan::State::Unreadable;
      scan.problem = std::strerror(file.osError());
      return scan;
  }
  std::vector<FieldDesc> fields;
  std::uint32_t headerLength = 0;
  std::uint32_t recordLength = 1;
  if (!readLayout(file, scan, fields, headerLength, recordLength)) {
    if (scan.state == MatrixScan::State::Unreadable) scan.problem = std::strerror(file.osError());
    return scan;
  }
  std::vector<UsedField> used;
  lookAtFields(scan, fields, limits.columns, used);

  const std::uint32_t rows = std::min(scan.records, limits.rows);
  // No more records a block than the matrix has: a small one costs no
  // megabyte of memory.
  const std::size_t perBlock = std::clamp<std::size_t>(kBlockBytes / recordLength, 1,
                                                       std::max<std::uint32_t>(rows, 1));
  // Left uninitialised, as a block is looked at only after a read that filled all the bytes asked
  // for. With records of 101 bytes a block holds up to 10381 of them; with 500 rows to scan it
  // holds 500, and a record longer than a block still gets room for one.
  auto block = std::make_unique_for_overwrite<char[]>(perBlock * recordLength);
  for (std::uint32_t done = 0; done < rows;) {
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::size_t>(perBlock, rows - done));
    const std::size_t bytes = std::size_t{count} * recordLength;
    // Widened before multiplying: 3000000 records of 2000 bytes lie 6000000000 bytes in, beyond 32
    // bits.
    const std::uint64_t at = headerLength + std::uint64_t{done} * recordLength;
    if (file.readAt(at, block.get(), bytes) != static_cast<long long>(bytes)) {
      scan.state = MatrixScan::State::Unreadable;
      scan.problem = file.osError() != 0 ? std::strerror(file.osError()) : "the file got shorter";
      return scan;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
      const char* record = block.get() + std::size_t{k} * recordLength;
      const std::uint32_t number = done + k + 1;
      // Field 0 stands for the whole record, as positions start from 1. The cells of a deleted
      // record are still classified like the others.
      if (record[0] == kDeletedFlag) scan.deleted.add(number, 0);
      for (const UsedField& f : used) {
        if (f.plainNumeric && isPlainCount(record + f.offset, f.length)) continue;
        classifyCell(scan, f, record, number);
      }
    }
    done += count;
  }
  // Set only once all rows are read; checkMatrices compares field names for scans in this state
  // alone.
  scan.state = MatrixScan::State::Read;
  return scan;
}

}  // namespace zephranol
