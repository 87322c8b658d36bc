// IndexSorter: puts the (key bytes, record number) entries of an index build
// into key order, ties by ascending record number. Entries are sorted in an
// in-memory area sized from the record count, up to about a megabyte of
// entries; beyond it each full area is sorted and written as a run to a
// temporary file, and the runs are merged from there. Entries arrive in
// record order, so a run holds lower record numbers than every later run and
// the merge, ordering ties by record number, keeps the sort stable.
//
// The temporary file is made in the working folder, next to the files the
// run writes (a temporary directory elsewhere may be missing, small or on
// another disk), under a name no output uses. Its name is removed as soon as
// it is created, so it is gone however the run ends; only the sorter's
// handle reaches it. Its failures are raised through the ErrorChannel:
// create error 20/1060 (also when something already has its name, which is
// then left alone), write error 24/1061.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"

namespace zephranol {

struct SortedEntry {
  const std::uint8_t* key = nullptr;  // valid until the next call to next()
  std::uint32_t recordNumber = 0;
};

class IndexSorter {
 public:
  static constexpr std::size_t kDefaultAreaBytes = std::size_t{1} << 20;
  // The sort file's name in the working folder.
  static constexpr const char* kSortFileName = "zephranol-sort.tmp";

  // tempFileName: where runs are spilled; empty for kSortFileName.
  IndexSorter(ErrorChannel& errors, FileSystem& files, std::size_t keyLength,
              std::uint32_t recordCount, std::size_t areaBytes = kDefaultAreaBytes,
              std::string tempFileName = {});
  ~IndexSorter();
  IndexSorter(const IndexSorter&) = delete;
  IndexSorter& operator=(const IndexSorter&) = delete;

  // REQUIRES: entries in ascending record-number order, before finish().
  // False once the sort has failed (the error has been raised).
  bool add(const std::uint8_t* key, std::uint32_t recordNumber);
  // Ends the input. False when the sort failed.
  bool finish();
  // The next entry in order; false past the last one or on failure.
  bool next(SortedEntry& entry);

  bool failed() const { return failed_; }
  const std::string& tempFileName() const { return tempName_; }

 private:
  // One entry of the in-memory area: the first 16 key bytes as two
  // big-endian words (so most comparisons need no memcmp), the record number
  // and, for longer keys, where the rest of the key lies.
  struct AreaEntry {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t recordNumber;
    std::uint32_t keyIndex;
  };
  struct Run {
    std::uint64_t offset;
    std::uint64_t count;
  };
  class RunReader;

  bool less(const AreaEntry& a, const AreaEntry& b) const;
  void sortArea();
  bool spillArea();
  bool startMerge();
  // Whether reader a's entry comes after reader b's (the heap's order).
  bool readerAfter(std::size_t a, std::size_t b) const;
  bool nextFromArea(SortedEntry& entry);
  bool nextFromRuns(SortedEntry& entry);
  void raiseTempError(unsigned genCode, unsigned subCode, int err);

  ErrorChannel& errors_;
  FileSystem& files_;
  std::size_t keyLength_;
  std::size_t entrySize_;  // key bytes + record number, as spilled
  std::size_t capacity_;
  std::string tempName_;
  std::unique_ptr<FileHandle> temp_;
  std::uint64_t tempSize_ = 0;

  std::vector<AreaEntry> area_;
  std::vector<std::uint8_t> areaKeys_;  // whole keys, for keys over 16 bytes
  std::vector<Run> runs_;
  std::vector<std::unique_ptr<RunReader>> readers_;
  std::vector<std::size_t> heap_;  // reader numbers, smallest entry on top
  std::size_t areaPosition_ = 0;
  std::vector<std::uint8_t> current_;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace zephranol
