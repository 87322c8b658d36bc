// Table, file side: construction, raw record access, the header rewrite,
// packing and closing.
#include "tables/table.h"

#include <cstring>

#include "core/end_mark.h"
#include "core/file_errors.h"
#include "tables/dbfntx_errors.h"

namespace zephranol {

Table::Table(ErrorChannel& errors, std::unique_ptr<FileHandle> file, std::string fileName,
             HeaderBytes header, std::uint32_t headerLength, std::vector<FieldDesc> fields,
             std::uint32_t recordCount)
    : errors_(errors),
      file_(std::move(file)),
      fileName_(std::move(fileName)),
      header_(header),
      headerLength_(headerLength),
      fields_(std::move(fields)),
      recordLength_(static_cast<std::uint32_t>(recordLengthFor(fields_))),
      recordCount_(recordCount),
      cache_(*file_, headerLength_, recordLength_),
      wholeOnDisk_(recordCount),
      record_(recordLength_, ' ') {
  goToEnd();
}

Table::~Table() {
  // Tables are closed in order by their owner; one that is dropped without
  // closing (an unrecoverable end) releases its file as it is.
}

// Raised also while the run is ending (tables are closed after Quit or a
// cancel): a table left short is never passed over in silence.
void Table::raiseWriteError(const IoStatus& s) {
  RunError e = fileError(dbfntx::kLabel, gen::kWrite, dbfntx::kWrite, fileName_, s.err);
  errors_.raiseError(e);
}

void Table::raiseReadError(const IoStatus& s) {
  RunError e = fileError(dbfntx::kLabel, gen::kRead, dbfntx::kRead, fileName_, s.err);
  if (!errors_.endRequested()) errors_.raiseError(e);
}

bool Table::commitRecord() {
  if (!changed_) return true;
  changed_ = false;
  appended_ = false;
  IoStatus s = cache_.store(recordNumber_, record_.data());
  if (!s.ok()) {
    raiseWriteError(s);
    return false;
  }
  return true;
}

bool Table::flushRecords() {
  IoStatus s = cache_.flush();
  if (!s.ok()) {
    raiseWriteError(s);
    return false;
  }
  return true;
}

bool Table::readRawRecords(std::uint32_t first, std::uint32_t count, char* buffer) {
  if (!commitRecord() || !flushRecords()) return false;
  IoStatus s = cache_.readDirect(first, count, buffer);
  if (!s.ok()) {
    raiseReadError(s);
    return false;
  }
  return true;
}

void Table::standOnRawRecord(std::uint32_t n, const char* bytes) {
  commitRecord();
  recordNumber_ = n;
  std::memcpy(record_.data(), bytes, recordLength_);
  bufferValid_ = true;
  atEnd_ = false;
  atBeginning_ = false;
  found_ = false;
}

bool Table::rewriteHeader() {
  refreshHeader(header_, todayDate(), recordCount_, headerLength_, recordLength_);
  const std::uint64_t end = headerLength_ + std::uint64_t(recordLength_) * recordCount_;
  const char marker = kEndMark;
  written_ = true;
  IoStatus s = file_->writeAt(end, &marker, 1);
  if (s.ok()) s = file_->truncate(end + 1);
  if (s.ok()) s = file_->writeAt(0, header_.data(), header_.size());
  if (!s.ok()) {
    raiseWriteError(s);
    return false;
  }
  headerStale_ = false;
  return true;
}

bool Table::packRecords(std::uint32_t& kept) {
  const std::uint32_t perBlock = cache_.recordsPerBlock();
  std::vector<char> in(std::size_t(perBlock) * recordLength_);
  std::vector<char> out(in.size());
  kept = 0;
  for (std::uint32_t first = 1; first <= recordCount_; first += perBlock) {
    const std::uint32_t count = std::min(perBlock, recordCount_ - first + 1);
    IoStatus s = cache_.readDirect(first, count, in.data());
    if (!s.ok()) {
      raiseReadError(s);
      return false;
    }
    const std::uint32_t firstKept = kept + 1;
    bool shifted = false;
    std::size_t outBytes = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const char* rec = in.data() + std::size_t(i) * recordLength_;
      if (rec[0] == kDeletedFlag) continue;
      ++kept;
      if (kept != first + i) shifted = true;
      std::memcpy(out.data() + outBytes, rec, recordLength_);
      outBytes += recordLength_;
    }
    // Records that keep their number are not rewritten, so a table with
    // nothing to remove is left as it is.
    if (shifted && outBytes > 0) {
      written_ = true;
      s = file_->writeAt(headerLength_ + std::uint64_t(recordLength_) * (firstKept - 1),
                         out.data(), outBytes);
      if (!s.ok()) {
        raiseWriteError(s);
        return false;
      }
    }
  }
  return true;
}

void Table::pack() {
  if (!commitRecord() || !flushRecords()) return;
  cache_.invalidate();
  std::uint32_t kept = 0;
  if (!packRecords(kept)) return;
  wholeOnDisk_ = kept;
  if (kept != recordCount_) {
    recordCount_ = kept;
    headerStale_ = true;
    rewriteHeader();
  }
  if (order) order->forgetCurrent();
  moveTo(1);
}

// Records whose write failed are written again now (the disk may have room
// by now: the user can free space while the error shows). What still cannot
// be written is left out of the count, from the first such record on, so the
// header never counts a record that is not on disk whole: a hole of NUL
// bytes counted as records would make the table unreadable elsewhere. The
// failure has been reported when it happened.
void Table::keepWholeRecordsOnly() {
  if (!cache_.hasUnwritten() || cache_.retryUnwritten().ok()) return;
  const std::uint32_t hole = cache_.firstUnwrittenAbove(wholeOnDisk_);
  if (hole == 0 || hole > recordCount_) return;
  recordCount_ = hole - 1;
  headerStale_ = true;
}

void Table::close() {
  if (closed_) return;
  commitRecord();
  flushRecords();
  keepWholeRecordsOnly();
  if (headerStale_) rewriteHeader();
  if (order) {
    order->close();
    order.reset();
  }
  // Forcing the data to disk costs milliseconds even for an untouched file;
  // the input matrices are opened, read and closed many times a run. A run
  // that is ending on a cancel or Quit leaves it to the system: forcing out a
  // table of a gigabyte would hold the exit for seconds.
  const bool written = written_ || cache_.wroteAny();
  if (written && !errors_.endRequested()) {
    IoStatus s = file_->sync();
    if (!s.ok()) raiseWriteError(s);
  }
  // A table removed or replaced under its name while the run wrote it would
  // leave its results nowhere to be found.
  if (written) {
    confirmFileName(errors_, *file_, fileName_,
                    fileError(dbfntx::kLabel, gen::kWrite, dbfntx::kWrite, fileName_));
  }
  file_->close();
  closed_ = true;
}

}  // namespace zephranol
