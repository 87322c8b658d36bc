// Table: one open table file with its field descriptors and its record
// cursor. The file side keeps the header as read or built, the layout and
// the record count; the cursor side the current record (read lazily into a
// record buffer, written back when the cursor leaves it) and the end
// position, the phantom record N + 1 that reads as a blank record.
//
// Records go through a RecordCache, so a walk or a run of appends makes
// system calls per block, not per record. Failures are raised through the
// ErrorChannel with the table's file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "tables/active_order.h"
#include "tables/record_cache.h"
#include "tables/table_format.h"

namespace zephranol {

class Table {
 public:
  // Takes an open file whose layout has been read or written.
  Table(ErrorChannel& errors, std::unique_ptr<FileHandle> file, std::string fileName,
        HeaderBytes header, std::uint32_t headerLength, std::vector<FieldDesc> fields,
        std::uint32_t recordCount);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // --- file side ---
  const std::string& fileName() const { return fileName_; }
  const std::string& slotName() const { return slotName_; }
  void setSlotName(std::string name) { slotName_ = std::move(name); }
  std::uint32_t recordCount() const { return recordCount_; }
  std::uint32_t headerLength() const { return headerLength_; }
  std::uint32_t recordLength() const { return recordLength_; }
  const std::vector<FieldDesc>& fields() const { return fields_; }
  const HeaderBytes& header() const { return header_; }
  bool readOnly() const { return readOnly_; }
  // The file was opened for reading alone: every change raises "Write not
  // allowed".
  void markReadOnly() { readOnly_ = true; }
  // Records that the file was written outside the table (its creation), so
  // that closing forces it to disk.
  void noteWritten() { written_ = true; }
  bool shared() const { return shared_; }
  // The open table file. Use it only for reading, or after commitRecord and
  // flushRecords.
  FileHandle& file() { return *file_; }

  // Writes the changed record, then the changed records held in memory.
  // False when a write failed (already reported).
  bool commitRecord();
  bool flushRecords();

  // Reads `count` raw records (R bytes each) from record `first` into
  // buffer, straight from the file, after writing back what changed.
  // Raises "Read error" on failure and returns false.
  bool readRawRecords(std::uint32_t first, std::uint32_t count, char* buffer);

  // Puts the cursor on record n (1 <= n <= N) with `bytes` (R bytes, the
  // record as read with readRawRecords) as its valid, unchanged buffer, as
  // goTo(n) followed by the lazy read would, without reading. Used to
  // evaluate a key function over records read in blocks. The changed record
  // is written first. Leaves the active order's current entry alone.
  void standOnRawRecord(std::uint32_t n, const char* bytes);

  // Closes the table: writes the changed record, rewrites the header when it
  // must, closes the order, forces the data to disk and closes the file.
  void close();

  // --- cursor side ---
  std::uint32_t recordNumber() const { return recordNumber_; }
  bool atEnd() const { return atEnd_; }
  bool found() const { return found_; }
  void setFound(bool found) { found_ = found; }

  void goTop();
  void goTo(long long n);
  void skip(long long n);
  // The current record's bytes (read first when needed); nullptr when it
  // cannot be read.
  const char* currentRecord();
  // The record's bytes when they are read, else nullptr; reads nothing.
  const char* loadedRecord() const { return bufferValid_ ? record_.data() : nullptr; }
  Value getField(int position);
  void putField(int position, const Value& value);
  // Puts the field's bytes as encodeField wrote them (field length bytes).
  void putFieldBytes(int position, const char* bytes);
  void appendBlank();
  // Appends a record holding `bytes` (R bytes, deletion flag first).
  void appendRaw(const char* bytes);
  // Appends a record whose bytes after the deletion flag are `fieldBytes`
  // (R - 1 bytes); the flag is a space.
  void appendFieldBytes(const char* fieldBytes);
  void deleteRecord();
  bool isDeleted();
  void pack();

  std::unique_ptr<ActiveOrder> order;

 private:
  void moveTo(long long n);
  void goToEnd();
  bool loadRecord();
  void raiseWriteError(const IoStatus& s);
  void raiseReadError(const IoStatus& s);
  bool rewriteHeader();
  void keepWholeRecordsOnly();
  bool packRecords(std::uint32_t& kept);
  void stepForward(long long n);
  void stepInOrder(long long n);

  ErrorChannel& errors_;
  std::unique_ptr<FileHandle> file_;
  std::string fileName_;
  std::string slotName_;
  HeaderBytes header_;
  std::uint32_t headerLength_;
  std::vector<FieldDesc> fields_;
  std::uint32_t recordLength_;
  std::uint32_t recordCount_;
  RecordCache cache_;
  bool readOnly_ = false;
  bool shared_ = false;
  bool headerStale_ = false;
  bool closed_ = false;
  bool written_ = false;  // the file was changed since it was opened
  // Records the file held whole when it was opened (or last packed): a
  // record among them whose new bytes could not be written still holds its
  // old ones, while one beyond them would be a hole.
  std::uint32_t wholeOnDisk_;

  std::vector<char> record_;
  std::uint32_t recordNumber_ = 1;
  bool atEnd_ = true;
  bool atBeginning_ = false;
  bool found_ = false;
  bool bufferValid_ = false;
  bool changed_ = false;
  bool appended_ = false;
};

}  // namespace zephranol
