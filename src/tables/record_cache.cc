// The block cache of table records.
#include "tables/record_cache.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zephranol {

// Keeps one contiguous run of fixed-length records in a memory block and moves it to and from the
// file in large pieces. A request that neither hits nor extends the run goes through flush first,
// which writes the single span of changed indices. Bytes whose write failed move to a side list;
// retryUnwritten empties it, and overlayUnwritten lays it over what is read from the file
// meanwhile. A record length of 0 is taken as 1, which keeps the capacity division defined.
RecordCache::RecordCache(FileHandle& file, std::uint32_t headerLength, std::uint32_t recordLength)
    : file_(file),
      headerLength_(headerLength),
      recordLength_(std::max<std::uint32_t>(recordLength, 1)),
      capacity_(static_cast<std::uint32_t>(std::max<std::size_t>(kBlockBytes / recordLength_, 1))) {}

// Records count from 1: with a header of 161 bytes and records of 50, record 3 starts at 161 + 50
// * 2 = 261. The product is taken in 64 bits so that offsets past 4 GB do not wrap.
std::uint64_t RecordCache::offsetOf(std::uint32_t n) const {
  return headerLength_ + std::uint64_t(recordLength_) * (n - 1);
}

void RecordCache::growBlock(std::size_t bytes, std::size_t keep) {
  if (blockBytes_ >= bytes) return;
  std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(bytes);
  if (keep > 0) std::memcpy(grown.get(), block_.get(), keep);
  block_ = std::move(grown);
  blockBytes_ = bytes;
}

// Equal ends mean nothing is changed. The span only widens: storing at index 2 and then at 7 gives
// 2 up to 8, and the records between are written again with the bytes the run holds for them.
void RecordCache::markChanged(std::uint32_t index) {
  if (changedFrom_ == changedTo_) {
    changedFrom_ = index;
    changedTo_ = index + 1;
  } else {
    changedFrom_ = std::min(changedFrom_, index);
    changedTo_ = std::max(changedTo_, index + 1);
  }
}

IoStatus RecordCache::flush() {
  if (changedFrom_ == changedTo_) return {};
  const std::size_t size = std::size_t(changedTo_ - changedFrom_) * recordLength_;
  const char* bytes = block_.get() + std::size_t(changedFrom_) * recordLength_;
  wroteAny_ = true;
  IoStatus s = file_.writeAt(offsetOf(first_ + changedFrom_), bytes, size);
  if (!s.ok()) {
    // The caller reports the failure once; the bytes wait for
    // retryUnwritten instead of being written (and reported) again with
    // every later flush.
    unwritten_.push_back(
        Unwritten{first_ + changedFrom_, changedTo_ - changedFrom_, {bytes, bytes + size}});
  }
  changedFrom_ = changedTo_ = 0;
  return s;
}

IoStatus RecordCache::retryUnwritten() {
  IoStatus first;
  // The predicate does the writing and goes on past a failure, so one range that cannot be written
  // does not hold back the others.
  std::erase_if(unwritten_, [&](const Unwritten& u) {
    const IoStatus s = file_.writeAt(offsetOf(u.first), u.bytes.data(), u.bytes.size());
    if (!s.ok() && first.ok()) first = s;
    return s.ok();
  });
  return first;
}

std::uint32_t RecordCache::firstUnwrittenAbove(std::uint32_t above) const {
  std::uint32_t lowest = 0;
  for (const Unwritten& u : unwritten_) {
    if (u.first + u.count - 1 <= above) continue;
    // A range that straddles the limit counts from just past it: failed records 5 to 9 with above
    // = 6 give 7.
    const std::uint32_t n = std::max(u.first, above + 1);
    if (lowest == 0 || n < lowest) lowest = n;
  }
  return lowest;
}

void RecordCache::invalidate() {
  first_ = count_ = 0;
  changedFrom_ = changedTo_ = 0;
}

IoStatus RecordCache::read(std::uint32_t n, std::uint32_t recordCount, char* out) {
  if (!holds(n)) {
    if (n == 0 || n > recordCount) return {EIO, 0};
    IoStatus s = flush();
    if (!s.ok()) return s;
    invalidate();
    // Rounds down to a block boundary: with a capacity of 100 and 260 records, record 250 gives
    // start 201 and a count of 60.
    const std::uint32_t start = (n - 1) / capacity_ * capacity_ + 1;
    const std::uint32_t count = std::min(capacity_, recordCount - start + 1);
    const std::size_t size = std::size_t(count) * recordLength_;
    growBlock(size, 0);
    s = file_.readAt(offsetOf(start), block_.get(), size);
    if (!s.ok()) return s;
    // Keep what was read in full; a record cut short by the end of the file
    // is a read failure.
    const std::uint32_t whole = static_cast<std::uint32_t>(s.count / recordLength_);
    // The run is claimed only once the read has succeeded; until then it stays empty, because the
    // block may no longer hold the old records.
    first_ = start;
    count_ = whole;
    overlayUnwritten(first_, count_, block_.get());
    if (!holds(n)) return {EIO, 0};
  }
  std::memcpy(out, slot(n), recordLength_);
  return {};
}

IoStatus RecordCache::store(std::uint32_t n, const char* bytes) {
  if (!holds(n)) {
    const bool extendsRun = first_ != 0 && n == first_ + count_ && count_ < capacity_;
    if (!extendsRun) {
      IoStatus s = flush();
      invalidate();
      first_ = n;
      growBlock(recordLength_, 0);
      // The failure belongs to the earlier run, so the new record is still taken in and marked
      // before the status is returned.
      if (!s.ok()) {
        count_ = 1;
        std::memcpy(slot(n), bytes, recordLength_);
        markChanged(0);
        return s;
      }
    }
    ++count_;
    // The run grows with the records put into it, up to one block.
    const std::size_t needed = std::size_t(count_) * recordLength_;
    if (blockBytes_ < needed) {
      // Doubles the room, capped at one block, so that appending does not copy the run for each
      // record. The new record is not in the block yet, hence one record less to keep: with
      // 100-byte records, a fifth one in a 400-byte block grows it to 800 and keeps 400.
      growBlock(std::min(std::max(needed, blockBytes_ * 2), std::size_t(capacity_) * recordLength_),
                needed - recordLength_);
    }
  }
  std::memcpy(slot(n), bytes, recordLength_);
  markChanged(n - first_);
  if (count_ == capacity_ && changedTo_ == capacity_ && n == first_ + capacity_ - 1) {
    // A full run of appended records goes out at once and the run is kept
    // for reading.
    return flush();
  }
  return {};
}

IoStatus RecordCache::readDirect(std::uint32_t first, std::uint32_t count, char* buffer) {
  IoStatus s = flush();
  if (!s.ok()) return s;
  const std::size_t size = std::size_t(count) * recordLength_;
  s = file_.readAt(offsetOf(first), buffer, size);
  if (s.ok() && s.count < size) s.err = EIO;
  if (s.ok()) overlayUnwritten(first, count, buffer);
  return s;
}

void RecordCache::overlayUnwritten(std::uint32_t first, std::uint32_t count, char* buffer) const {
  // Entries are applied in the order their writes failed, so where two cover the same record the
  // later bytes stay on top.
  for (const Unwritten& u : unwritten_) {
    const std::uint32_t from = std::max(first, u.first);
    const std::uint32_t to = std::min(first + count, u.first + u.count);
    if (from >= to) continue;
    std::memcpy(buffer + std::size_t(from - first) * recordLength_,
                u.bytes.data() + std::size_t(from - u.first) * recordLength_,
                std::size_t(to - from) * recordLength_);
  }
}

}  // namespace zephranol
