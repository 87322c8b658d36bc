// The table slots: which table is current, opening and closing, and the
// cursor, field and record operations on the current slot's table.
#include "tables/table_slots.h"

#include "core/base_errors.h"
#include "tables/dbcmd_errors.h"
#include "tables/dbfntx_errors.h"
#include "tables/table.h"
#include "tables/table_files.h"
#include "values/char_classes.h"

namespace zephranol {

namespace {

// Holds the open tables by slot number and carries out operations on the one in slot current_.
// Operations that need a table, or that change one, first build an Operation, which gives up when
// the run is ending, puts the name on the trace and checks that the table is present and permits
// the work; the body then acts only on the table it hands out. Simple queries skip this and answer
// a default when the slot is empty. Callbacks may select, close or replace tables, so loops
// remember their slot and compare the table pointer before going on.
constexpr int kLetterSlots = 11;  // the letters A to K name slots 1 to 11
constexpr char kReservedLetter = 'M';

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// slotOfDesignation reads these letters as slots before it looks at names, so a table so named
// could not be selected by name. L is not among them and can be a name.
bool isReservedSlotName(const std::string& name) {
  return name.size() == 1 && ((name[0] >= 'A' && name[0] < 'A' + kLetterSlots) ||
                              name[0] == kReservedLetter);
}

bool isValidSlotName(const std::string& name) {
  // The first character must be a letter or an underscore, so that slotOfDesignation cannot take a
  // name for a slot number.
  if (name.empty() || !(isLetter(name[0]) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(isLetter(c) || isDigit(c) || c == '_')) return false;
  }
  return true;
}

}  // namespace

// The vector starts with one entry for index 0, which names no slot; slot numbers can then be used
// as indexes directly.
TableSlots::TableSlots(ErrorChannel& errors, FileSystem& files)
    : errors_(errors), files_(files), slots_(1) {}

TableSlots::~TableSlots() { closeAllTables(); }

Table* TableSlots::currentTable() { return tableInSlot(current_); }

Table* TableSlots::tableInSlot(int slot) {
  // A slot beyond the end of the vector is simply empty; looking at it does not make the vector
  // grow.
  if (slot < 1 || slot > highestUsedSlot()) return nullptr;
  return slots_[slot].get();
}

// The reference points into the vector, so a later call that makes the vector grow leaves it
// dangling. Ask again rather than keep it across such calls.
std::unique_ptr<Table>& TableSlots::holder(int slot) {
  if (slot > highestUsedSlot()) slots_.resize(static_cast<std::size_t>(slot) + 1);
  return slots_[slot];
}

int TableSlots::lowestEmptySlot() const {
  for (int slot = 1; slot <= highestUsedSlot(); ++slot) {
    if (!slots_[slot]) return slot;
  }
  // With slots 1 and 3 taken, the loop has already returned 2. Here there was no gap, so the next
  // number is given, capped at kMaxSlot.
  return highestUsedSlot() < kMaxSlot ? highestUsedSlot() + 1 : kMaxSlot;
}

TableSlots::Operation::Operation(TableSlots& slots, const char* name, Needs needs,
                                 unsigned subCode) {
  ErrorChannel& errors = slots.errors_;
  // Leaves the operation not started and without a table, so the caller's body does nothing and no
  // further error is raised.
  if (errors.endRequested()) return;
  // Entered before the checks, so that errors raised by them already carry the operation on the
  // trace. The entry lasts as long as the Operation object, which callers therefore keep as a
  // local.
  scope_.emplace(errors.trace(), name);
  if (needs == Needs::Nothing) {
    started_ = true;
    return;
  }
  Table* table = slots.requireTable(name, subCode);
  if (table == nullptr) return;
  // Both writing and exclusive operations are refused on a read-only table. This comes first, so a
  // table that is read-only as well as shared reports the missing write permission.
  if (needs != Needs::Table && table->readOnly()) {
    RunError e = makeError(dbfntx::kLabel, gen::kWriteNotAllowed, dbfntx::kWriteNotAllowed);
    errors.raiseError(e);
    return;
  }
  if (needs == Needs::ExclusiveTable && table->shared()) {
    RunError e = makeError(dbfntx::kLabel, gen::kExclusiveRequired, dbfntx::kExclusiveRequired);
    errors.raiseError(e);
    return;
  }
  // Set only after the last check, so callers that test op.table() skip their work after any
  // refusal.
  table_ = table;
  started_ = true;
}

Table* TableSlots::requireTable(const char* operation, unsigned subCode) {
  if (Table* table = currentTable()) return table;
  RunError e = makeError(dbcmd::kLabel, gen::kWorkareaNotInUse, subCode, operation);
  errors_.raiseError(e);
  return nullptr;
}

// Restores the slot number even if the action selected another slot, but not what the slot holds.
// A caller that goes on with its table pointer must first check that the slot still has that
// table.
void TableSlots::runInSlot(int slot, const std::function<void()>& action) {
  const int previous = current_;
  current_ = slot;
  action();
  current_ = previous;
}

int TableSlots::slotOfName(std::string_view name) const {
  std::string wanted(name);
  // Brought to the form slotNameFor gives, capitals without trailing spaces, because the
  // comparison below is exact.
  for (char& c : wanted) c = upper(c);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  for (int slot = 1; slot <= highestUsedSlot(); ++slot) {
    // Tables without a slot name are passed over, so an empty name matches nothing.
    if (slots_[slot] && !slots_[slot]->slotName().empty() && slots_[slot]->slotName() == wanted) {
      return slot;
    }
  }
  return 0;
}

// --- slots ---

void TableSlots::selectSlot(long long number) {
  if (errors_.endRequested()) return;
  // Zero, negative numbers and numbers above kMaxSlot ask for an empty slot and are not errors.
  current_ = (number >= 1 && number <= kMaxSlot) ? static_cast<int>(number) : lowestEmptySlot();
}

// Tries a number first, then a slot letter, then a table's name: "12" gives 12, "b" gives 2, and
// "0" or "m" the lowest empty slot. A result of 0 means that no table has the name.
int TableSlots::slotOfDesignation(std::string_view name) const {
  std::size_t start = 0;
  while (start < name.size() && name[start] == ' ') ++start;
  const std::string_view text = name.substr(start);
  if (!text.empty() && isDigit(text[0])) {
    long long number = 0;
    for (std::size_t i = 0; i < text.size() && isDigit(text[i]); ++i) {
      // Stops growing once past kMaxSlot, so a long row of digits cannot overflow; the value is
      // then already out of range.
      if (number <= kMaxSlot) number = number * 10 + (text[i] - '0');
    }
    return (number >= 1 && number <= kMaxSlot) ? static_cast<int>(number) : lowestEmptySlot();
  }
  // Only the first character and the one after it count, so "C" followed by a space and more text
  // is still slot 3.
  if (!text.empty() && (text.size() == 1 || text[1] == ' ')) {
    const char letter = upper(text[0]);
    if (letter >= 'A' && letter < 'A' + kLetterSlots) return letter - 'A' + 1;
    if (letter == kReservedLetter) return lowestEmptySlot();
  }
  return slotOfName(text);
}

void TableSlots::selectSlot(std::string_view name) {
  if (errors_.endRequested()) return;
  RunError e = makeError(base::kLabel, gen::kAliasMissing, base::kAliasMissing, std::string(name));
  e.canRetry = true;
  for (;;) {
    // The name is looked up afresh on each Retry, so a table that has got the name since then is
    // found. If the user gives up, the current slot is unchanged.
    if (const int slot = slotOfDesignation(name)) {
      current_ = slot;
      return;
    }
    if (errors_.raiseError(e) != ErrorAction::Retry) return;
  }
}

// --- opening and closing ---

bool TableSlots::nameSlot(Table& table, const std::string& name) {
  RunError e;
  if (!isValidSlotName(name)) {
    e = makeError(dbcmd::kLabel, gen::kIllegalAlias, dbcmd::kIllegalAlias, name);
  } else if (isReservedSlotName(name) || slotOfName(name) != 0) {
    e = makeError(dbcmd::kLabel, gen::kAliasInUse, dbcmd::kAliasInUse, name);
  } else {
    table.setSlotName(name);
    return true;
  }
  e.canDefault = true;
  // Closed before the error is raised, so the file is not held open while the error is dealt with.
  // The caller still owns the Table and drops it.
  table.close();
  errors_.raiseError(e);
  return false;
}

bool TableSlots::openTable(const std::string& fileName, NameMatch match) {
  const Operation op(*this, "OPENTABLE", Needs::Nothing);
  if (!op) return false;
  // Closed before the new file is opened, so the same file can be opened again in this slot
  // despite the exclusive lock. If the open then fails, the slot is left empty.
  closeTable();
  const std::string name = withDefaultExtension(fileName, ".dbf");
  std::unique_ptr<Table> table = openTableFile(errors_, files_, name, match, &foundNames_);
  if (!table) return false;
  if (!nameSlot(*table, slotNameFor(name))) return false;
  holder(current_) = std::move(table);
  // The table is reached through the slot because the local pointer was moved from on the line
  // above. It must be in its slot before the first move.
  slots_[current_]->goTop();
  return true;
}

bool TableSlots::createTable(const std::string& fileName, const std::vector<FieldDesc>& fields,
                             AfterCreate after, const std::string& slotName) {
  const Operation op(*this, "CREATETABLE", Needs::Nothing);
  if (!op) return false;
  // When the new table is to be closed at once, it never enters a slot, and the current table
  // stays open. Otherwise the slot is emptied first, even if creating then fails.
  if (after == AfterCreate::KeepOpen) closeTable();
  const std::string name = withDefaultExtension(fileName, ".dbf");
  std::unique_ptr<Table> table = createTableFile(errors_, files_, name, fields);
  if (!table) return false;
  if (after == AfterCreate::Close) {
    table->close();
    return true;
  }
  // A slot name given by the caller is used as it stands; only an empty one is replaced by the
  // name derived from the file.
  if (!nameSlot(*table, slotName.empty() ? slotNameFor(name) : slotName)) return false;
  holder(current_) = std::move(table);
  return true;
}

void TableSlots::closeTable() {
  // An empty slot is not an error here, so openTable and createTable can call this without looking
  // first.
  if (currentTable() == nullptr) return;
  TraceScope scope(errors_.trace(), "CLOSETABLE");
  std::unique_ptr<Table>& table = slots_[current_];
  table->close();
  table.reset();
}

void TableSlots::closeAllTables() {
  for (int slot = 1; slot <= highestUsedSlot(); ++slot) {
    if (slots_[slot]) {
      // closeTable works on the current slot, so each occupied slot is made current in turn;
      // afterwards slot 1 is current.
      current_ = slot;
      closeTable();
    }
  }
  current_ = 1;
}

// --- cursor ---

void TableSlots::goTop() {
  const Operation op(*this, "GOTOP", Needs::Table);
  if (Table* table = op.table()) table->goTop();
}

void TableSlots::goTo(long long recordNumber) {
  const Operation op(*this, "GOTO", Needs::Table);
  if (Table* table = op.table()) table->goTo(recordNumber);
}

void TableSlots::skip(long long n) {
  const Operation op(*this, "SKIP", Needs::Table);
  if (Table* table = op.table()) table->skip(n);
}

bool TableSlots::atEnd() {
  Table* table = currentTable();
  // An empty slot counts as being at the end, so a loop that runs until the end stops at once
  // instead of raising an error.
  return table == nullptr || table->atEnd();
}

std::uint32_t TableSlots::recordNumber() {
  Table* table = currentTable();
  return table == nullptr ? 0 : table->recordNumber();
}

std::uint32_t TableSlots::lastRecord() {
  Table* table = currentTable();
  return table == nullptr ? 0 : table->recordCount();
}

// --- fields ---

int TableSlots::fieldCount() {
  Table* table = currentTable();
  return table == nullptr ? 0 : static_cast<int>(table->fields().size());
}

const std::vector<FieldDesc>& TableSlots::fields() {
  // Shared and empty, so the returned reference stays valid when there is no table.
  static const std::vector<FieldDesc> kNone;
  Table* table = currentTable();
  return table == nullptr ? kNone : table->fields();
}

const char* TableSlots::loadedRecord() {
  Table* table = currentTable();
  return table == nullptr ? nullptr : table->loadedRecord();
}

std::string TableSlots::fieldName(long long position) {
  Table* table = currentTable();
  if (table == nullptr || position < 1 ||
      position > static_cast<long long>(table->fields().size())) {
    return {};
  }
  return table->fields()[static_cast<std::size_t>(position - 1)].name;
}

int TableSlots::fieldIndex(std::string_view name) {
  Table* table = currentTable();
  if (table == nullptr) return 0;
  // Normalised as decodeDescriptors does for stored names, so " name " finds "NAME". If two fields
  // have the same name, the first one wins; 0 means not found.
  const std::string wanted = normaliseFieldName(name);
  const auto& fields = table->fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == wanted) return static_cast<int>(i + 1);
  }
  return 0;
}

Value TableSlots::getField(int position) {
  if (errors_.endRequested()) return NoValue{};
  // Unlike the queries above, reading a field without a table raises an error, and its result is
  // then NoValue.
  Table* table = requireTable("GETFIELD");
  return table == nullptr ? Value{NoValue{}} : table->getField(position);
}

void TableSlots::putField(int position, const Value& value) {
  const Operation op(*this, "PUTFIELD", Needs::WritableTable);
  if (Table* table = op.table()) table->putField(position, value);
}

void TableSlots::putFieldBytes(int position, const char* bytes) {
  const Operation op(*this, "PUTFIELD", Needs::WritableTable);
  if (Table* table = op.table()) table->putFieldBytes(position, bytes);
}

// --- records ---

void TableSlots::appendBlank() {
  const Operation op(*this, "APPENDBLANK", Needs::WritableTable);
  if (Table* table = op.table()) table->appendBlank();
}

void TableSlots::forEachRecord(const std::function<void()>& action) {
  const Operation op(*this, "FOREACHRECORD", Needs::Table);
  Table* table = op.table();
  if (table == nullptr) return;
  // Fixed before the loop, so the walk stays with this slot whatever the action selects.
  const int slot = current_;
  table->goTop();
  for (;;) {
    // Polled before the test below, so a cancel takes effect before the action sees another
    // record.
    errors_.pollCancel();
    if (table->atEnd() || errors_.endRequested()) return;
    runInSlot(slot, action);
    // The action may have closed the table (or put another in its slot).
    if (tableInSlot(slot) != table || errors_.endRequested()) return;
    // Moves on from wherever the action left the cursor, and commits what the action changed in
    // the record.
    table->skip(1);
  }
}

void TableSlots::deleteRecord() {
  const Operation op(*this, "DELETERECORD", Needs::WritableTable);
  if (Table* table = op.table()) table->deleteRecord();
}

bool TableSlots::isDeleted() {
  if (errors_.endRequested()) return false;
  Table* table = currentTable();
  return table != nullptr && table->isDeleted();
}

void TableSlots::pack() {
  const Operation op(*this, "PACK", Needs::ExclusiveTable);
  if (Table* table = op.table()) table->pack();
}

// --- files ---

void TableSlots::copyTableTo(const std::string& fileName) {
  const Operation op(*this, "COPYTABLETO", Needs::Table);
  Table* source = op.table();
  if (source == nullptr) return;
  const int sourceSlot = current_;
  std::vector<FieldDesc> fields = source->fields();
  const std::string name = withDefaultExtension(fileName, ".dbf");
  const int targetSlot = lowestEmptySlot();
  std::unique_ptr<Table>& targetHolder = holder(targetSlot);
  targetHolder = createTableFile(errors_, files_, name, fields);
  Table* target = targetHolder.get();
  if (target != nullptr) {
    // goTop and skip follow the source's active order if it has one, so the copy is written in
    // that order. Whole records are copied, including the deletion flag, so deleted records come
    // along still marked.
    source->goTop();
    for (;;) {
      errors_.pollCancel();
      if (source->atEnd() || errors_.endRequested()) break;
      const char* record = source->currentRecord();
      // The failed read has already raised its error; the loop stops and the target keeps the
      // records copied so far.
      if (record == nullptr) break;
      // appendRaw first commits the record added before it, so the target has at most one
      // uncommitted record at a time.
      target->appendRaw(record);
      source->skip(1);
    }
    target->close();
    // Empties the slot again, so the copy does not remain as an open table.
    targetHolder.reset();
  }
  current_ = sourceSlot;
}

int TableSlots::eraseFile(const std::string& fileName) {
  // Once the run is ending, the files of the last run stay as they are.
  if (errors_.endRequested()) return -1;
  // The name is used as given, with no default extension, and any failure becomes -1 whatever its
  // cause.
  return files_.remove(fileName) == 0 ? 0 : -1;
}

// --- sequential search ---

void TableSlots::locate(const std::function<bool()>& condition) {
  const Operation op(*this, "LOCATE", Needs::Table, dbcmd::kLocateWorkarea);
  Table* table = op.table();
  if (table == nullptr) return;
  const int slot = current_;
  table->setFound(false);
  table->goTop();
  for (;;) {
    errors_.pollCancel();
    if (table->atEnd() || errors_.endRequested()) return;
    bool met = false;
    // runInSlot takes an action without a result, so the answer is carried out through met.
    runInSlot(slot, [&] { met = condition(); });
    // Checked before met is used: if the condition closed or replaced the table, the pointer must
    // not be touched and the answer is dropped.
    if (tableInSlot(slot) != table || errors_.endRequested()) return;
    if (met) {
      // Set with the cursor already on the match, because moves clear the flag. When the loop
      // reaches the end instead, the flag stays false.
      table->setFound(true);
      return;
    }
    table->skip(1);
  }
}

bool TableSlots::found() {
  Table* table = currentTable();
  return table != nullptr && table->found();
}

}  // namespace zephranol
