// The ordering index operations of the table slots: building an index over
// the current table and making it the active order, and dropping the order.
#include <algorithm>
#include <vector>

#include "tables/dbfntx_errors.h"
#include "tables/index_creation.h"
#include "tables/table.h"
#include "tables/table_slots.h"

namespace zephranol {

namespace {

// Index building runs in stages: the key function is tried on the end record to settle the key
// format, a collector then feeds one key per record to createIndexFile, and the finished index
// becomes the table's order. The key function is the caller's code and works on the slot's current
// table, so each call runs through runInSlot and is followed by a check that the slot still holds
// the same table. The cursor position from the start is put back after the trial and after a
// failed build.
constexpr const char* kIndexExtension = ".ntx";
// Records read from the table per block while the keys are collected.
constexpr std::size_t kKeyBlockBytes = 256 * 1024;

// Only a dot after the last separator counts: "a.b/cust" has no extension and becomes
// "a.b/cust.ntx", while "cust." has one and stays as it is.
bool hasExtension(const std::string& name) {
  const std::size_t base = name.find_last_of("/\\:");
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && (base == std::string::npos || dot > base);
}

}  // namespace

bool TableSlots::createIndex(const std::string& fileName, const std::string& keyText,
                             const std::function<Value()>& keyFunction) {
  const Operation op(*this, "CREATEINDEX", Needs::Table);
  Table* table = op.table();
  if (table == nullptr) return false;
  const int slot = current_;
  if (!table->commitRecord()) return false;

  // The key's type and length come from its value on the blank end record.
  const std::uint32_t standing = table->recordNumber();
  table->goTo(static_cast<long long>(table->recordCount()) + 1);
  Value probe;
  runInSlot(slot, [&] { probe = keyFunction(); });
  // The key function may have closed or replaced the table, so `table` must not be used again
  // until this comparison has passed.
  if (tableInSlot(slot) != table) return false;
  table->goTo(standing);
  if (errors_.endRequested()) return false;
  IndexKeyFormat format;
  const KeyFormatProblem problem = keyFormatFor(probe, format);
  if (problem != KeyFormatProblem::None) {
    const unsigned genCode =
        problem == KeyFormatProblem::WrongType ? gen::kDataType : gen::kDataWidth;
    RunError e = makeError(dbfntx::kLabel, genCode, dbfntx::kIndexKey);
    errors_.raiseError(e);
    return false;
  }

  IndexDescription description;
  description.fileName = hasExtension(fileName) ? fileName : fileName + kIndexExtension;
  description.keyText = keyText.substr(0, kMaxKeyTextLength);
  description.keyFunction = keyFunction;
  description.format = format;
  // An active order on the same file name is closed before that file is created anew; an order
  // under another name stays until the outcome is known.
  if (table->order && table->order->fileName() == description.fileName) {
    table->order->close();
    table->order.reset();
  }

  // The count is taken once, so the collector covers records 1 to this number.
  const std::uint32_t recordCount = table->recordCount();
  // At 100 bytes a record a block holds 2621 records; a record longer than the block size still
  // gives 1, so the loop advances.
  const std::uint32_t perBlock = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, kKeyBlockBytes / table->recordLength()));
  auto collectKeys = [&](const KeySink& sink) {
    std::vector<char> block(std::size_t(perBlock) * table->recordLength());
    for (std::uint32_t first = 1; first <= recordCount; first += perBlock) {
      // The last block is cut to what remains: with 3000 records and 2621 per block, the second
      // starts at 2622 and reads 379.
      const std::uint32_t count = std::min(perBlock, recordCount - first + 1);
      if (!table->readRawRecords(first, count, block.data())) return false;
      for (std::uint32_t i = 0; i < count; ++i) {
        table->standOnRawRecord(first + i, block.data() + std::size_t(i) * table->recordLength());
        Value key;
        runInSlot(slot, [&] { key = keyFunction(); });
        if (tableInSlot(slot) != table || !sink(first + i, key)) return false;
      }
    }
    return true;
  };
  auto index = createIndexFile(errors_, files_, std::move(description), recordCount, collectKeys);
  if (tableInSlot(slot) != table) return false;
  if (!index) {
    // The index is abandoned: no order, the cursor back where it stood.
    if (table->order) {
      table->order->close();
      table->order.reset();
    }
    table->goTo(standing);
    return false;
  }
  // The old order is closed before the new one replaces it, and goTop comes last so that it runs
  // with the new order in place.
  if (table->order) table->order->close();
  table->order = std::move(index);
  table->goTop();
  return true;
}

// The order is dropped whatever commitRecord returns, and a table without an order is left as it
// is.
void TableSlots::clearOrders() {
  const Operation op(*this, "CLEARORDERS", Needs::Table);
  Table* table = op.table();
  if (table == nullptr) return;
  table->commitRecord();
  if (table->order) {
    table->order->close();
    table->order.reset();
  }
}

}  // namespace zephranol
