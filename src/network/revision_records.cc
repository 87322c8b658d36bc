// The block pipelines of the revision's table reads and writes.
#include "network/revision_records.h"

#include <cstring>

#include "context/run_context.h"
#include "core/block_queue.h"
#include "network/network_names.h"
#include "network/phase_fields.h"
#include "tables/field_codec.h"

namespace zephranol {

namespace {

using namespace network;

// Records per block: a block's decoding or encoding takes well under a
// millisecond.
constexpr std::size_t kRecordsPerBlock = 4096;

// A node number as NCITING or NCITED holds it: a whole number of at most
// five digits.
std::int32_t nodeNumber(const Value& field) {
  // A value that is no number becomes node 0 through asNumber. The narrowing cast relies on the
  // five-digit width.
  return static_cast<std::int32_t>(wholePosition(asNumber(field)));
}

}  // namespace

std::vector<TransitionRow> readTransitionsInOrder(RunContext& ctx) {
  TableSlots& tables = ctx.tables;
  const int nCitingField = tables.fieldIndex(kNCitingField);
  const int nCitedField = tables.fieldIndex(kNCitedField);
  const int valueField = tables.fieldIndex(kValueField);
  // A copy of the layout, so that workers can decode from it without touching the table while the
  // run thread moves through it.
  const std::vector<FieldDesc> fields = tables.fields();
  const std::size_t recordLength = recordLengthFor(fields);

  // A block's rows; NCITED and VALUE of a record read whole are decoded from
  // its bytes by a worker.
  struct Block {
    std::size_t count = 0;
    std::vector<TransitionRow> rows = std::vector<TransitionRow>(kRecordsPerBlock);
    // Nonzero when the record's bytes were copied and NCITED and VALUE still wait for the worker;
    // zero when fill has already read them through the table.
    std::vector<char> fromBytes = std::vector<char>(kRecordsPerBlock);
    std::vector<char> bytes;
  };
  // Runs on a worker, so it uses only the layout and its own block. The citing node and record
  // number are already in the row, and a row not taken from bytes is left as fill set it.
  const auto decode = [&fields, recordLength, nCitedField, valueField](Block& block) {
    for (std::size_t n = 0; n < block.count; ++n) {
      if (!block.fromBytes[n]) continue;
      const char* record = &block.bytes[n * recordLength];
      block.rows[n].cited = nodeNumber(decodeFieldAt(fields, nCitedField, record));
      block.rows[n].value = asNumber(decodeFieldAt(fields, valueField, record));
    }
  };

  std::vector<TransitionRow> rows;
  rows.reserve(tables.lastRecord());
  const auto keep = [&rows](const Block& block) {
    // Only the first count rows belong to this block; the vector keeps its full size, and a short
    // last block leaves the rest unused.
    rows.insert(rows.end(), block.rows.begin(), block.rows.begin() + block.count);
    return true;
  };
  const auto fill = [&](Block& block) {
    block.bytes.resize(kRecordsPerBlock * recordLength);
    // Filling goes on from the block's count, so a block has to come in with count 0. The skip
    // comes after the record is stored, and the last block may be short.
    for (; block.count < kRecordsPerBlock && !tables.atEnd(); tables.skip(1)) {
      ctx.pollCancel();
      if (ctx.errors.endRequested()) return false;
      TransitionRow& row = block.rows[block.count];
      // NCITING first, as it reads the record.
      row.citing = nodeNumber(tables.getField(nCitingField));
      // Asked only after the NCITING read has loaded the record. Null means there are no bytes to
      // copy, and the other fields are then read one by one on this thread.
      const char* record = tables.loadedRecord();
      block.fromBytes[block.count] = record != nullptr;
      if (record != nullptr) {
        // Copied because the walk skips on to other records before a worker decodes this one.
        std::memcpy(&block.bytes[block.count * recordLength], record, recordLength);
        row.record = tables.recordNumber();
      } else {
        row.cited = nodeNumber(tables.getField(nCitedField));
        row.record = tables.recordNumber();
        row.value = asNumber(tables.getField(valueField));
      }
      ++block.count;
    }
    return true;
  };
  // Must come before walkBlocks: both the test for more records and fill start from the table's
  // current position.
  tables.goTop();
  if (!walkBlocks<Block>(ctx.pool, [&tables] { return !tables.atEnd(); }, fill,
                         decode, keep)) {
    // Rows gathered so far are dropped, since a cut-off group would lack candidates and give wrong
    // revisions.
    return {};
  }
  return rows;
}

void writeRevisions(RunContext& ctx, const std::vector<TransitionRow>& rows,
                    const std::vector<Revision>& revisions) {
  TableSlots& tables = ctx.tables;
  const int firstLegField = tables.fieldIndex(kFirstLegField);
  const int secondLegField = tables.fieldIndex(kSecondLegField);
  const int revisionField = tables.fieldIndex(kRevisionField);
  const std::vector<FieldDesc> fields = tables.fields();
  const std::size_t recordLength = recordLengthFor(fields);

  // What a revision writes: its three field values, and their bytes as a
  // worker encoded them into an image of the record when all three fit.
  struct Write {
    // The record number in the table, not a position in rows.
    std::uint32_t record = 0;
    NumValue firstLeg, secondLeg, via;
    bool encoded = false;
  };
  struct Block {
    std::size_t count = 0;
    std::vector<Write> writes = std::vector<Write>(kRecordsPerBlock);
    // One record-sized slot per write, in which only the bytes of the three encoded fields have
    // meaning.
    std::vector<char> images;
  };
  const auto fieldPosition = [&fields](int position) -> const FieldDesc* {
    // Field positions count from 1, so position 1 is fields[0]. Position 0, a field the table
    // lacks, gives null, and encode then leaves the write to go out as values.
    return position >= 1 && position <= static_cast<int>(fields.size()) ? &fields[position - 1]
                                                                        : nullptr;
  };
  const FieldDesc* firstLegDesc = fieldPosition(firstLegField);
  const FieldDesc* secondLegDesc = fieldPosition(secondLegField);
  const FieldDesc* viaDesc = fieldPosition(revisionField);
  // The captured descriptors point into fields, which has to outlive the walk; it does, as
  // walkBlocks is called within this function.
  const auto encode = [=](Block& block) {
    for (std::size_t n = 0; n < block.count; ++n) {
      Write& w = block.writes[n];
      char* image = &block.images[n * recordLength];
      // Set anew for every write. A failure at any of the three fields stops the chain and leaves
      // a partly filled image, which write ignores because encoded is false.
      w.encoded = firstLegDesc && secondLegDesc && viaDesc &&
                  encodeField(*firstLegDesc, w.firstLeg, image) == EncodeResult::Written &&
                  encodeField(*secondLegDesc, w.secondLeg, image) == EncodeResult::Written &&
                  encodeField(*viaDesc, w.via, image) == EncodeResult::Written;
    }
  };
  const auto write = [&](const Block& block) {
    for (std::size_t n = 0; n < block.count; ++n) {
      ctx.pollCancel();
      // Tested before the record is touched, so a stop falls between records: those before it stay
      // fully written, the rest unchanged.
      if (ctx.errors.endRequested()) return false;
      const Write& w = block.writes[n];
      // goTo comes first because the deletion mark and the field writes all act on the current
      // record.
      tables.goTo(w.record);
      tables.deleteRecord();
      if (w.encoded) {
        const char* image = &block.images[n * recordLength];
        tables.putFieldBytes(firstLegField, image + firstLegDesc->offset);
        tables.putFieldBytes(secondLegField, image + secondLegDesc->offset);
        tables.putFieldBytes(revisionField, image + viaDesc->offset);
      } else {
        // Written as values, so that what does not fit is reported.
        tables.putField(firstLegField, w.firstLeg);
        tables.putField(secondLegField, w.secondLeg);
        tables.putField(revisionField, w.via);
      }
    }
    return true;
  };

  // Shared by the test for more work and the fill step, so each block resumes where the last
  // ended: 9000 revisions make blocks of 4096, 4096 and 808.
  std::size_t next = 0;
  walkBlocks<Block>(
      ctx.pool, [&] { return next < revisions.size(); },
      [&](Block& block) {
        block.images.resize(kRecordsPerBlock * recordLength);
        for (; block.count < kRecordsPerBlock && next < revisions.size(); ++next) {
          const Revision& revision = revisions[next];
          const TransitionRow& firstLeg = rows[revision.firstLeg];
          // If 5 to 9 is revised through 7, the record of (5, 9) gets the value of (5, 7), the
          // value of (7, 9) and node 7, which is the cited node of the first leg.
          block.writes[block.count++] = {rows[revision.transition].record, firstLeg.value,
                                         rows[revision.secondLeg].value,
                                         NumValue::int32(firstLeg.cited)};
        }
        return true;
      },
      encode, write);
}

}  // namespace zephranol
