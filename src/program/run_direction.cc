// Reading single cells of post.dbf and ante.dbf to tell the direction.
#include "program/run_direction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tables/table_format.h"

namespace zephranol {

namespace {

constexpr const char* kDiffusionTable = "post.dbf";
constexpr const char* kCodificationTable = "ante.dbf";
// Arcs tried before the tables are taken as agreeing.
constexpr std::size_t kArcsTried = 200;

// One table's layout, read once; cells read one at a time.
class CellReader {
 public:
  // Any failure to open the table, or a short read of its header or descriptors, leaves file_
  // null. cell() tests for that, so a missing table yields no numbers instead of an error.
  CellReader(FileSystem& files, const char* name) {
    int err = 0;
    file_ = files.open(name, OpenMode::SharedReadOnly, err);
    if (!file_) return;
    HeaderBytes header{};
    if (file_->readAt(0, header.data(), header.size()).count != header.size()) {
      file_.reset();
      return;
    }
    headerLength_ = storedHeaderLength(header);
    // The record length is two bytes, low byte first: 44 and 1 give 44 + 256 = 300.
    recordLength_ = static_cast<std::uint32_t>(header[10]) | (static_cast<std::uint32_t>(header[11]) << 8);
    std::vector<std::uint8_t> slots(descriptorSlotCount(headerLength_) * kDescriptorSize);
    if (file_->readAt(kHeaderSize, slots.data(), slots.size()).count != slots.size()) {
      file_.reset();
      return;
    }
    fields_ = decodeDescriptors(slots).fields;
  }

  // The number in record `record`, field `field` (both from 1).
  std::optional<double> cell(long record, long field) {
    // The range is checked before 1 is taken off, as a field of 0 would otherwise index far
    // outside fields_.
    if (!file_ || record < 1 || field < 1 || static_cast<std::size_t>(field) > fields_.size()) {
      return std::nullopt;
    }
    const FieldDesc& desc = fields_[static_cast<std::size_t>(field) - 1];
    std::string text(desc.length, ' ');
    // Header, then the whole records before this one, then the field's offset. With a header of
    // 321, records of 101 and offset 1, record 3 is read at 321 + 202 + 1 = 524. The product is
    // taken in 64 bits so that a large table does not wrap it.
    const std::uint64_t at = headerLength_ +
                             static_cast<std::uint64_t>(record - 1) * recordLength_ + desc.offset;
    if (file_->readAt(at, text.data(), text.size()).count != text.size()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod has consumed nothing when the field is blank or not a number; that is no value, not a
    // zero.
    if (end == text.c_str()) return std::nullopt;
    return value;
  }

 private:
  std::unique_ptr<FileHandle> file_;
  std::uint32_t headerLength_ = 0;
  std::uint32_t recordLength_ = 0;
  std::vector<FieldDesc> fields_;
};

// The tolerance is 1e-6 up to a magnitude of 1 and grows with `a` beyond it: for 1000 it is 0.001.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); }

}  // namespace

std::optional<RunDirection> runDirection(FileSystem& files, const RunResults& results) {
  CellReader post(files, kDiffusionTable);
  CellReader ante(files, kCodificationTable);
  std::size_t tried = 0;
  for (const ResultArc& arc : results.arcs) {
    // An arc from a node to itself is passed over before the count, so it uses up none of the
    // tries; arcs skipped further down do.
    if (arc.citing == arc.cited) continue;
    if (++tried > kArcsTried) break;
    char* end = nullptr;
    const double value = std::strtod(arc.value.c_str(), &end);
    if (end == arc.value.c_str()) continue;
    const auto d = post.cell(arc.citing, arc.cited);
    const auto c = ante.cell(arc.citing, arc.cited);
    // Cells that agree cannot tell the tables apart, whatever the arc's value is.
    if (!d || !c || near(*d, *c)) continue;
    // The first arc matching one table decides: value 0.5 with cells 0.5 and 0.7 gives diffusion.
    // A value matching neither leaves the question to the next arc.
    if (near(value, *d)) return RunDirection::Diffusion;
    if (near(value, *c)) return RunDirection::Codification;
  }
  return std::nullopt;
}

std::string directionText(RunDirection direction) {
  return direction == RunDirection::Diffusion ? "diffusion (D)" : "codification (C)";
}

}  // namespace zephranol
