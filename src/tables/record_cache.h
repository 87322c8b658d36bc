// RecordCache: the records of an open table file, read and written in large
// blocks so that walking or appending records costs memory copies rather
// than one system call per record.
//
// The cache holds one contiguous run of records. Reading a record outside it
// writes back what changed and loads the aligned block around the record;
// storing a record just past the run extends it (appending), anywhere else
// outside it starts a new run. Changed records reach the file when the run is
// written back: on flush, when another block is needed, or when the run is
// full.
//
// Records whose write failed are not dropped: their bytes are kept aside
// until retryUnwritten writes them again (the table does when it is closed),
// so that a disk that had room again by then gets every record whole, and a
// table that still cannot have them knows from which record on its file is
// not to be trusted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

class RecordCache {
 public:
  // Bytes of records held at once (at least one record).
  static constexpr std::size_t kBlockBytes = 1 << 20;

  RecordCache(FileHandle& file, std::uint32_t headerLength, std::uint32_t recordLength);

  // Copies record n (from 1) into out; `recordCount` is the table's count,
  // which bounds the block read. A short read is reported as EIO.
  IoStatus read(std::uint32_t n, std::uint32_t recordCount, char* out);
  // Takes record n's bytes; they reach the file when the run is written back.
  IoStatus store(std::uint32_t n, const char* bytes);
  // Writes the changed records back.
  IoStatus flush();
  // Forgets every record held (after the file was changed underneath).
  // REQUIRES: nothing changed is pending (flush first).
  void invalidate();
  // Reads `count` records from record `first` straight from the file into
  // buffer, after writing back what changed. A short read is EIO.
  IoStatus readDirect(std::uint32_t first, std::uint32_t count, char* buffer);

  // Writes the records whose write failed again, in the order they failed
  // (a record that failed twice ends with its later bytes). Those written
  // are forgotten; the first failure is returned.
  IoStatus retryUnwritten();
  bool hasUnwritten() const { return !unwritten_.empty(); }
  // The lowest record number above `above` whose write failed and was not
  // written since; 0 when there is none.
  std::uint32_t firstUnwrittenAbove(std::uint32_t above) const;

  std::uint32_t recordsPerBlock() const { return capacity_; }
  // Whether any record was written back since the cache was made.
  bool wroteAny() const { return wroteAny_; }

 private:
  std::uint64_t offsetOf(std::uint32_t n) const;
  bool holds(std::uint32_t n) const { return n >= first_ && n < first_ + count_; }
  char* slot(std::uint32_t n) { return block_.get() + std::size_t(n - first_) * recordLength_; }
  void markChanged(std::uint32_t index);
  // Puts the bytes of unwritten records over those of `count` records from
  // `first` read into buffer: the file does not hold them.
  void overlayUnwritten(std::uint32_t first, std::uint32_t count, char* buffer) const;
  // Makes the block hold at least `bytes`, keeping its first `keep` bytes.
  // New room is not cleared: only records read or stored are ever used.
  void growBlock(std::size_t bytes, std::size_t keep);

  // Records from `first` whose write failed, with the bytes that were to be
  // written.
  struct Unwritten {
    std::uint32_t first;
    std::uint32_t count;
    std::vector<char> bytes;
  };

  FileHandle& file_;
  std::uint32_t headerLength_;
  std::uint32_t recordLength_;
  std::uint32_t capacity_;
  std::unique_ptr<char[]> block_;
  std::size_t blockBytes_ = 0;
  std::uint32_t first_ = 0;  // record number of the run's first record; 0: no run
  std::uint32_t count_ = 0;
  std::uint32_t changedFrom_ = 0;  // indices within the run, half-open
  std::uint32_t changedTo_ = 0;
  bool wroteAny_ = false;
  std::vector<Unwritten> unwritten_;
};

}  // namespace zephranol
