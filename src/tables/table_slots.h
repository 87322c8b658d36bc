// TableSlots: the numbered slots (1 to 65534) that hold the open tables, one
// of them current, and every table operation the analysis phases perform on
// the table of the current slot: opening and closing, the record cursor,
// fields, appending, deleting and packing, walks, copies, structure tables,
// text import, the ordering index and sequential search.
//
// Every failure is raised through the ErrorChannel where it happens; an
// operation whose error the handler answers with Default goes on as
// documented, and every operation returns at once once the end of the run
// has been requested.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/call_trace.h"
#include "core/error_channel.h"
#include "core/file_system.h"
#include "core/name_match.h"
#include "core/value.h"
#include "tables/dbcmd_errors.h"
#include "tables/table_format.h"

namespace zephranol {

class Table;

// What creating a table leaves: the new table open in the current slot, or
// the file alone.
enum class AfterCreate { Close, KeepOpen };

class TableSlots {
 public:
  static constexpr int kMaxSlot = 65534;

  TableSlots(ErrorChannel& errors, FileSystem& files);
  ~TableSlots();
  TableSlots(const TableSlots&) = delete;
  TableSlots& operator=(const TableSlots&) = delete;

  ErrorChannel& errors() { return errors_; }
  FileSystem& files() { return files_; }

  // --- slots ---
  void selectSlot(std::string_view name);
  void selectSlot(long long number);
  // The slot a name designates (a number, a letter A to K, M, or the slot
  // name of an open table), or 0 when it designates none. Raises nothing.
  int slotOfDesignation(std::string_view name) const;
  int currentSlot() const { return current_; }
  Table* currentTable();              // nullptr for an empty slot
  Table* tableInSlot(int slot);       // nullptr for an empty slot
  int lowestEmptySlot() const;

  // --- opening and closing ---
  // An input copied from elsewhere may be opened with NameMatch::AnyCapitals;
  // the slot and every error keep the name asked for.
  bool openTable(const std::string& fileName, NameMatch match = NameMatch::Exact);
  void closeTable();
  void closeAllTables();
  // Creates a table file from `fields`: kept open in the current slot (with
  // `slotName`, or the file's name part when empty), or created and closed
  // again. True when the file was created.
  bool createTable(const std::string& fileName, const std::vector<FieldDesc>& fields,
                   AfterCreate after, const std::string& slotName = {});

  // --- cursor ---
  void goTop();
  void goTo(long long recordNumber);
  void skip(long long n = 1);
  bool atEnd();
  std::uint32_t recordNumber();
  std::uint32_t lastRecord();

  // --- fields ---
  int fieldCount();
  std::string fieldName(long long position);
  int fieldIndex(std::string_view name);
  Value getField(int position);
  void putField(int position, const Value& value);
  // putField with the value already encoded: the field's bytes as
  // encodeField wrote them into a record (at the field's offset), so that
  // the encoding can be done on another thread. Only for a value that
  // encodeField wrote (EncodeResult::Written); putField reports the others.
  void putFieldBytes(int position, const char* bytes);
  // The fields of the current table (none for an empty slot).
  const std::vector<FieldDesc>& fields();
  // The current record's bytes as its last read left them (deletion flag
  // first), without reading: nullptr when the record is not read, or could
  // not be. getField(n) is decodeFieldAt(fields(), n, loadedRecord()), so
  // a record read on this thread can be decoded on another.
  const char* loadedRecord();

  // --- records ---
  void appendBlank();
  void forEachRecord(const std::function<void()>& action);
  void deleteRecord();
  bool isDeleted();
  void pack();

  // --- files ---
  void copyTableTo(const std::string& fileName);
  int eraseFile(const std::string& fileName);

  // --- structure-description tables ---
  bool createStructureTable(const std::string& fileName);
  bool createTableFromStructure(const std::string& fileName,
                                const std::string& structureFileName);

  // --- text line import ---
  bool appendTextLines(const std::string& fileName, NameMatch match = NameMatch::Exact);

  // --- ordering index ---
  // keyFunction is evaluated with the table's slot current and the cursor on
  // the record whose key is wanted.
  bool createIndex(const std::string& fileName, const std::string& keyText,
                   const std::function<Value()>& keyFunction);
  void clearOrders();

  // --- sequential search ---
  void locate(const std::function<bool()>& condition);
  bool found();

 private:
  // What an operation needs of the current slot before it starts.
  enum class Needs { Nothing, Table, WritableTable, ExclusiveTable };

  // The opening every operation shares. Once the run is ending the operation
  // does not start. Otherwise its name stands on the call trace while the
  // guard lives (the error reports name it from there), and what it needs is
  // checked in this order: a table in the current slot (else "Workarea not in
  // use" with `subCode`), one that may be written (else "Write not allowed"),
  // one held exclusively (else "Exclusive required"). A need not met has been
  // raised and the operation does not start.
  class Operation {
   public:
    Operation(TableSlots& slots, const char* name, Needs needs,
              unsigned subCode = dbcmd::kWorkareaNotInUse);
    // Whether the operation starts.
    explicit operator bool() const { return started_; }
    // The current slot's table when the operation starts with one, else null.
    Table* table() const { return table_; }

   private:
    std::optional<TraceScope> scope_;
    Table* table_ = nullptr;
    bool started_ = false;
  };

  // The current slot's table, or nullptr after raising "Workarea not in use"
  // for `operation`.
  Table* requireTable(const char* operation, unsigned subCode = dbcmd::kWorkareaNotInUse);
  // Gives an opened table its slot name; false (after raising the alias
  // error, with the table closed) when the name cannot be used.
  bool nameSlot(Table& table, const std::string& name);
  // Runs `action` with `slot` current, then makes the previous slot current.
  void runInSlot(int slot, const std::function<void()>& action);
  int slotOfName(std::string_view name) const;
  // The holder of `slot`, made when a table first goes there.
  // REQUIRES: 1 <= slot <= kMaxSlot.
  std::unique_ptr<Table>& holder(int slot);
  // Slots above this one have never held a table, so walks over the open
  // tables stop here instead of visiting all 65,534 slots.
  int highestUsedSlot() const { return static_cast<int>(slots_.size()) - 1; }

  ErrorChannel& errors_;
  FileSystem& files_;
  // The inputs found in other capitals so far in this run.
  FoundNames foundNames_;
  // Holders up to the highest slot that ever held a table (index 0 unused):
  // a run opens a few tables, and a slot set costs only what it holds.
  std::vector<std::unique_ptr<Table>> slots_;
  int current_ = 1;
};

}  // namespace zephranol
