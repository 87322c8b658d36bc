// The table slots: which table is current and the operations on it.
#include "tables/table_slots.h"

#include "tables/table.h"

namespace zephranol {

TableSlots::TableSlots(ErrorChannel& errors, FileSystem& files)
    : errors_(errors), files_(files), slots_(kMaxSlot + 1) {}
TableSlots::~TableSlots() = default;

void TableSlots::selectSlot(std::string_view) {}
void TableSlots::selectSlot(long long) {}
Table* TableSlots::currentTable() { return slots_[current_].get(); }
Table* TableSlots::tableInSlot(int slot) {
  if (slot < 1 || slot > kMaxSlot) return nullptr;
  return slots_[slot].get();
}
int TableSlots::lowestEmptySlot() const { return 1; }
bool TableSlots::openTable(const std::string&) { return false; }
void TableSlots::closeTable() {}
void TableSlots::closeAllTables() {}
void TableSlots::goTop() {}
void TableSlots::goTo(long long) {}
void TableSlots::skip(long long) {}
bool TableSlots::atEnd() { return true; }
std::uint32_t TableSlots::recordNumber() { return 0; }
std::uint32_t TableSlots::lastRecord() { return 0; }
int TableSlots::fieldCount() { return 0; }
std::string TableSlots::fieldName(long long) { return {}; }
int TableSlots::fieldIndex(std::string_view) { return 0; }
Value TableSlots::getField(int) { return NoValue{}; }
void TableSlots::putField(int, const Value&) {}
void TableSlots::appendBlank() {}
void TableSlots::forEachRecord(const std::function<void()>&) {}
void TableSlots::deleteRecord() {}
bool TableSlots::isDeleted() { return false; }
void TableSlots::pack() {}
void TableSlots::copyTableTo(const std::string&) {}
int TableSlots::eraseFile(const std::string&) { return -1; }
bool TableSlots::createStructureTable(const std::string&) { return false; }
bool TableSlots::createTableFromStructure(const std::string&, const std::string&) { return false; }
bool TableSlots::appendTextLines(const std::string&) { return false; }
void TableSlots::locate(const std::function<bool()>&) {}
bool TableSlots::found() { return false; }

}  // namespace zephranol
