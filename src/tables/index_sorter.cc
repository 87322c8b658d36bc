// Sorting index entries in memory, with sorted runs spilled to a temporary
// file and merged from there when the entries outgrow the area.
#include "tables/index_sorter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file_errors.h"
#include "tables/dbfntx_errors.h"

namespace zephranol {

namespace {

// Collects keys with their record numbers in memory, sorts them and hands them back one at a time.
// Calls go in the order add, finish, next. While no run has been spilled, next walks the sorted
// area; otherwise finish spills the remainder as a last run and next draws from a heap holding one
// RunReader per unfinished run. Both paths order by key bytes, then by record number. A failure of
// the temporary file sets failed_, after which add, finish and next all return false.
constexpr std::size_t kWordBytes = 8;
constexpr std::size_t kPrefixBytes = 2 * kWordBytes;
constexpr std::size_t kRecordBytes = 4;
// Entries read from the temporary file per run at a time.
constexpr std::size_t kRunChunkBytes = 64 * 1024;

// Missing bytes count as zero and bytes past the eighth are ignored: the two bytes 41 42 give
// 0x4142000000000000. Since all keys of a sorter have one length, comparing these words as
// integers gives the same order as comparing the bytes.
std::uint64_t loadBigEndian(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < kWordBytes; ++i) v = (v << 8) | (i < n ? p[i] : 0u);
  return v;
}

void storeBigEndian(std::uint64_t v, std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < kWordBytes; ++i) {
    const auto byte = static_cast<std::uint8_t>(v >> (8 * (kWordBytes - 1 - i)));
    if (i < n) p[i] = byte;
  }
}

void putRecord(std::uint8_t* p, std::uint32_t v) {
  for (std::size_t i = 0; i < kRecordBytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getRecord(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (std::size_t i = kRecordBytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

}  // namespace

// Streams one spilled run back in chunks.
class IndexSorter::RunReader {
 public:
  RunReader(FileHandle& file, const Run& run, std::size_t entrySize)
      : file_(file), next_(run.offset), left_(run.count), entrySize_(entrySize) {}

  // Advances to the next entry; false at the end of the run or on a read
  // failure (err set).
  bool advance(int& err) {
    // On the first call filled_ is 0, so this test fails and the first chunk is loaded; entry() is
    // valid only after advance has returned true.
    position_ += entrySize_;
    if (position_ < filled_) return true;
    if (left_ == 0) return false;
    // Reads whole entries, so none straddles two chunks. With 10-byte keys an entry takes 14 bytes
    // and a chunk holds 65536 / 14 = 4681 of them.
    const std::uint64_t entries =
        std::min<std::uint64_t>(left_, std::max<std::size_t>(1, kRunChunkBytes / entrySize_));
    buffer_.resize(entries * entrySize_);
    IoStatus s = file_.readAt(next_, buffer_.data(), buffer_.size());
    // The run's count promises these bytes, so a short read is a failure, not an end.
    if (!s.ok() || s.count != buffer_.size()) {
      err = s.ok() ? EIO : s.err;
      return false;
    }
    next_ += buffer_.size();
    left_ -= entries;
    filled_ = buffer_.size();
    position_ = 0;
    return true;
  }
  const std::uint8_t* entry() const { return buffer_.data() + position_; }

 private:
  FileHandle& file_;
  std::uint64_t next_;
  std::uint64_t left_;
  std::size_t entrySize_;
  std::vector<std::uint8_t> buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
};

IndexSorter::IndexSorter(ErrorChannel& errors, FileSystem& files, std::size_t keyLength,
                         std::uint32_t recordCount, std::size_t areaBytes,
                         std::string tempFileName)
    : errors_(errors),
      files_(files),
      keyLength_(keyLength),
      entrySize_(keyLength + kRecordBytes),
      tempName_(tempFileName.empty() ? std::string(kSortFileName) : std::move(tempFileName)) {
  capacity_ = std::max<std::size_t>(1, areaBytes / entrySize_);
  // The default area with 14-byte entries would hold 74898; a smaller record count lowers that,
  // and the floor of 1 keeps the area usable for zero records.
  capacity_ = std::min<std::size_t>(capacity_, std::max<std::uint32_t>(recordCount, 1));
  area_.reserve(capacity_);
  if (keyLength_ > kPrefixBytes) areaKeys_.reserve(capacity_ * keyLength_);
  current_.resize(keyLength_);
}

IndexSorter::~IndexSorter() {
  // Readers hold a reference to the temporary file's handle, so they go first.
  readers_.clear();
  if (temp_) temp_->close();
}

bool IndexSorter::less(const AreaEntry& a, const AreaEntry& b) const {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  // The words have already settled the first 16 bytes, so only the rest is compared.
  if (keyLength_ > kPrefixBytes) {
    const int c = std::memcmp(&areaKeys_[a.keyIndex * keyLength_ + kPrefixBytes],
                              &areaKeys_[b.keyIndex * keyLength_ + kPrefixBytes],
                              keyLength_ - kPrefixBytes);
    if (c != 0) return c < 0;
  }
  return a.recordNumber < b.recordNumber;
}

bool IndexSorter::add(const std::uint8_t* key, std::uint32_t recordNumber) {
  if (failed_) return false;
  if (area_.size() == capacity_ && !spillArea()) return false;
  AreaEntry e;
  e.high = loadBigEndian(key, keyLength_);
  e.low = keyLength_ > kWordBytes ? loadBigEndian(key + kWordBytes, keyLength_ - kWordBytes) : 0;
  e.recordNumber = recordNumber;
  // Arrival position in the area, which is also the key's position in areaKeys_. Sorting moves the
  // entries but not the key bytes, so this link is what finds a long key afterwards. A spill
  // empties both vectors together, which restarts the numbering at 0.
  e.keyIndex = static_cast<std::uint32_t>(area_.size());
  if (keyLength_ > kPrefixBytes) areaKeys_.insert(areaKeys_.end(), key, key + keyLength_);
  area_.push_back(e);
  return true;
}

void IndexSorter::sortArea() {
  std::sort(area_.begin(), area_.end(),
            [this](const AreaEntry& a, const AreaEntry& b) { return less(a, b); });
}

void IndexSorter::raiseTempError(unsigned genCode, unsigned subCode, int err) {
  RunError e = fileError(dbfntx::kLabel, genCode, subCode, tempName_, err);
  errors_.raiseError(e);
  failed_ = true;
}

// The file is created on the first spill, so a sort that fits in memory never touches the disk.
// The run is recorded only after its write succeeded, and tempSize_ then marks where the next one
// starts.
bool IndexSorter::spillArea() {
  if (!temp_) {
    int err = 0;
    temp_ = files_.open(tempName_, OpenMode::CreateTemporary, err);
    if (!temp_) {
      raiseTempError(gen::kCreate, dbfntx::kCreateSortFile, err);
      return false;
    }
  }
  sortArea();
  std::vector<std::uint8_t> bytes(area_.size() * entrySize_);
  std::uint8_t* p = bytes.data();
  for (const AreaEntry& e : area_) {
    if (keyLength_ > kPrefixBytes) {
      std::memcpy(p, &areaKeys_[e.keyIndex * keyLength_], keyLength_);
    } else {
      storeBigEndian(e.high, p, keyLength_);
      if (keyLength_ > kWordBytes) storeBigEndian(e.low, p + kWordBytes, keyLength_ - kWordBytes);
    }
    putRecord(p + keyLength_, e.recordNumber);
    p += entrySize_;
  }
  IoStatus s = temp_->writeAt(tempSize_, bytes.data(), bytes.size());
  if (!s.ok()) {
    raiseTempError(gen::kWrite, dbfntx::kWriteSortFile, s.err);
    return false;
  }
  runs_.push_back(Run{tempSize_, area_.size()});
  tempSize_ += bytes.size();
  area_.clear();
  areaKeys_.clear();
  return true;
}

bool IndexSorter::finish() {
  if (failed_) return false;
  finished_ = true;
  if (runs_.empty()) {
    sortArea();
    return true;
  }
  if (!area_.empty() && !spillArea()) return false;
  // Swapping with an empty vector gives the memory back before the readers allocate their chunks;
  // clear() would keep it.
  std::vector<AreaEntry>().swap(area_);
  std::vector<std::uint8_t>().swap(areaKeys_);
  return startMerge();
}

bool IndexSorter::readerAfter(std::size_t a, std::size_t b) const {
  const int c = std::memcmp(readers_[a]->entry(), readers_[b]->entry(), keyLength_);
  if (c != 0) return c > 0;
  return getRecord(readers_[a]->entry() + keyLength_) >
         getRecord(readers_[b]->entry() + keyLength_);
}

bool IndexSorter::startMerge() {
  auto greater = [this](std::size_t a, std::size_t b) { return readerAfter(a, b); };
  for (const Run& run : runs_) {
    readers_.push_back(std::make_unique<RunReader>(*temp_, run, entrySize_));
    int err = 0;
    // Runs are never empty, so false on this first advance means a read failure.
    if (!readers_.back()->advance(err)) {
      raiseTempError(gen::kRead, dbfntx::kRead, err);
      return false;
    }
    heap_.push_back(readers_.size() - 1);
  }
  // The standard heap keeps its largest element on top; the reversed comparison brings the
  // smallest entry there.
  std::make_heap(heap_.begin(), heap_.end(), greater);
  return true;
}

bool IndexSorter::next(SortedEntry& entry) {
  if (failed_ || !finished_) return false;
  return runs_.empty() ? nextFromArea(entry) : nextFromRuns(entry);
}

bool IndexSorter::nextFromArea(SortedEntry& entry) {
  if (areaPosition_ >= area_.size()) return false;
  const AreaEntry& e = area_[areaPosition_++];
  if (keyLength_ > kPrefixBytes) {
    entry.key = &areaKeys_[e.keyIndex * keyLength_];
  } else {
    storeBigEndian(e.high, current_.data(), keyLength_);
    if (keyLength_ > kWordBytes) {
      storeBigEndian(e.low, current_.data() + kWordBytes, keyLength_ - kWordBytes);
    }
    entry.key = current_.data();
  }
  entry.recordNumber = e.recordNumber;
  return true;
}

bool IndexSorter::nextFromRuns(SortedEntry& entry) {
  if (heap_.empty()) return false;
  auto greater = [this](std::size_t a, std::size_t b) { return readerAfter(a, b); };
  std::pop_heap(heap_.begin(), heap_.end(), greater);
  const std::size_t r = heap_.back();
  // The key must be copied before advance, which may refill the buffer it lies in.
  std::memcpy(current_.data(), readers_[r]->entry(), keyLength_);
  entry.key = current_.data();
  entry.recordNumber = getRecord(readers_[r]->entry() + keyLength_);
  int err = 0;
  // pop_heap has moved r behind the heap range, so its entry can change without upsetting the heap
  // order; push_heap then sifts it back in by its new entry.
  if (readers_[r]->advance(err)) {
    std::push_heap(heap_.begin(), heap_.end(), greater);
  } else {
    heap_.pop_back();
    // An err of 0 means the run is used up. On a read failure the result is false although entry
    // was filled, so callers need failed() to tell this from the end.
    if (err != 0) {
      raiseTempError(gen::kRead, dbfntx::kRead, err);
      return false;
    }
  }
  return true;
}

}  // namespace zephranol
