// The block pipeline of the report bodies.
#include "network/report_body.h"

#include <cstring>

#include "context/run_context.h"
#include "core/block_queue.h"
#include "network/network_names.h"
#include "network/phase_fields.h"
#include "tables/field_codec.h"

namespace zephranol {

namespace {

using namespace network;

// Records walked per block: formatting a block takes about a millisecond.
constexpr std::size_t kRecordsPerBlock = 2048;

void assignText(Value v, std::string& into) {
  std::string* s = std::get_if<std::string>(&v);
  into = s ? std::move(*s) : std::string();
}

// The fields a report line shows, in the order the one-thread walk reads
// them, each from `field(position)`.
template <typename Field>
void readFields(const TransitionLayout& at, LegFields legs, TransitionFields& t, Field field) {
  assignText(field(at.citing), t.citing);
  assignText(field(at.cited), t.cited);
  t.value = asNumber(field(at.value));
  if (legs == LegFields::Read) {
    t.firstLeg = asNumber(field(at.firstLeg));
    t.secondLeg = asNumber(field(at.secondLeg));
    t.via = asNumber(field(at.via));
  }
}

// The fields of the current record read one by one, as the table reports a
// record it cannot read.
void readTransition(TableSlots& tables, const TransitionLayout& at, LegFields legs,
                    TransitionFields& t) {
  readFields(at, legs, t, [&tables](int position) { return tables.getField(position); });
}

// A record taken by the walk: its bytes in the block, or (when it could not
// be read) its fields as read one by one.
struct TakenRecord {
  bool revised = false;
  bool fromBytes = false;
  TransitionFields fields;
};

struct Block {
  std::vector<TakenRecord> records;
  std::size_t count = 0;               // of records in use
  std::vector<char> bytes;             // the records' bytes, one after another
  std::vector<std::uint32_t> recordEnds;  // lines after each record
  ReportLines lines;
};

void formatBlock(Block& block, const TransitionLayout& layout, std::size_t recordLength,
                 LegFields legs, FormatReportRecord format) {
  block.lines.clear();
  block.recordEnds.clear();
  for (std::size_t r = 0; r < block.count; ++r) {
    TakenRecord& taken = block.records[r];
    if (taken.fromBytes) layout.decode(&block.bytes[r * recordLength], legs, taken.fields);
    format(block.lines, taken.fields, taken.revised);
    block.recordEnds.push_back(static_cast<std::uint32_t>(block.lines.size()));
  }
}

// Prints the block's lines, looking at the keyboard before each record's;
// false when the run's end was requested.
bool printBlock(RunContext& ctx, const Block& block) {
  std::size_t line = 0;
  for (std::size_t r = 0; r < block.count; ++r) {
    ctx.pollCancel();
    if (ctx.errors.endRequested()) return false;
    for (; line < block.recordEnds[r]; ++line) ctx.console.printLine(block.lines.line(line));
  }
  return true;
}

}  // namespace

TransitionLayout TransitionLayout::of(TableSlots& tables) {
  TransitionLayout layout;
  layout.fields = tables.fields();
  layout.citing = tables.fieldIndex(kCitingField);
  layout.cited = tables.fieldIndex(kCitedField);
  layout.value = tables.fieldIndex(kValueField);
  layout.firstLeg = tables.fieldIndex(kFirstLegField);
  layout.secondLeg = tables.fieldIndex(kSecondLegField);
  layout.via = tables.fieldIndex(kRevisionField);
  return layout;
}

void TransitionLayout::decode(const char* record, LegFields legs, TransitionFields& t) const {
  readFields(*this, legs, t,
             [this, record](int position) { return decodeFieldAt(fields, position, record); });
}

void writeReportBody(RunContext& ctx, const TransitionLayout& layout, ReportRecords which,
                     FormatReportRecord format) {
  TableSlots& tables = ctx.tables;
  const std::size_t recordLength = recordLengthFor(layout.fields);
  const bool revisedOnly = which == ReportRecords::RevisedWithLegs;
  const LegFields legs = revisedOnly ? LegFields::Read : LegFields::Left;
  const auto formatOne = [&layout, recordLength, legs, format](Block& block) {
    formatBlock(block, layout, recordLength, legs, format);
  };
  const auto fill = [&](Block& block) {
    block.records.resize(kRecordsPerBlock);
    block.bytes.resize(kRecordsPerBlock * recordLength);
    for (std::size_t walked = 0; walked < kRecordsPerBlock && !tables.atEnd(); ++walked) {
      ctx.pollCancel();
      if (ctx.errors.endRequested()) return false;
      // The deletion mark first, as it reads the record.
      const bool revised = tables.isDeleted();
      if (!revisedOnly || revised) {
        TakenRecord& taken = block.records[block.count];
        taken.revised = revised;
        const char* bytes = tables.loadedRecord();
        taken.fromBytes = bytes != nullptr;
        if (taken.fromBytes) {
          std::memcpy(&block.bytes[block.count * recordLength], bytes, recordLength);
        } else {
          readTransition(tables, layout, legs, taken.fields);
        }
        ++block.count;
      }
      tables.skip(1);
    }
    return true;
  };
  walkBlocks<Block>(ctx.pool, [&tables] { return !tables.atEnd(); }, fill, formatOne,
                    [&ctx](const Block& block) { return printBlock(ctx, block); });
}

}  // namespace zephranol
