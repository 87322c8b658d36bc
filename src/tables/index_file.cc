// Walking and searching an open index file.
#include "tables/index_file.h"

#include <cerrno>
#include <cstring>

#include "core/file_errors.h"
#include "tables/dbfntx_errors.h"

namespace zephranol {

namespace {
// Pages kept in memory before the cache starts over (4 MB of pages). A walk
// needs only the pages from the root to its entry; a small cache lets a long
// walk reuse the same memory instead of taking fresh pages from the system.
constexpr std::size_t kCachedPages = 4096;
// A tree of 2^32 entries with at least two children to a page is at most 33
// levels deep; a deeper path goes round a loop of damaged pages.
constexpr std::size_t kMaxDepth = 64;

// The entry in slot of page against (key, recordNumber): key bytes first,
// then the record number.
int compareEntry(const IndexPage& page, std::size_t slot, const std::uint8_t* key,
                 std::size_t keyLength, std::uint32_t recordNumber) {
  const int c = std::memcmp(page.key(slot), key, keyLength);
  if (c != 0) return c;
  const std::uint32_t r = page.recordNumber(slot);
  return r < recordNumber ? -1 : (r > recordNumber ? 1 : 0);
}
}  // namespace

IndexFile::IndexFile(ErrorChannel& errors, std::unique_ptr<FileHandle> file,
                     IndexDescription description, std::uint32_t rootOffset)
    : errors_(errors),
      file_(std::move(file)),
      description_(std::move(description)),
      geometry_(IndexGeometry::forKeyLength(description_.format.length)),
      root_(rootOffset),
      seekKey_(description_.format.length),
      leftKey_(description_.format.length) {}

IndexFile::~IndexFile() { close(); }

void IndexFile::close() {
  if (file_) {
    file_->close();
    file_.reset();
  }
  pages_.clear();
  path_.clear();
  known_ = false;
}

const IndexPage* IndexFile::page(std::uint32_t offset) {
  auto it = pages_.find(offset);
  if (it != pages_.end()) return &it->second;
  if (!file_) return nullptr;
  if (pages_.size() >= kCachedPages) pages_.clear();
  IndexBlock block{};
  IoStatus s = file_->readAt(offset, block.data(), block.size());
  if (!s.ok() || s.count != block.size()) {
    RunError e = fileError(dbfntx::kLabel, gen::kRead, dbfntx::kRead, description_.fileName,
                           s.ok() ? EIO : s.err);
    errors_.raiseError(e);
    return nullptr;
  }
  IndexPage p(geometry_, block);
  if (!p.isWellFormed()) {
    raiseCorruption();
    return nullptr;
  }
  return &pages_.emplace(offset, p).first->second;
}

void IndexFile::raiseCorruption() {
  RunError e = fileError(dbfntx::kLabel, gen::kCorruption, dbfntx::kCorruption, description_.fileName);
  errors_.raiseError(e);
}

std::uint32_t IndexFile::lose() {
  path_.clear();
  known_ = false;
  onSuccessor_ = false;
  return 0;
}

bool IndexFile::descendLeftmost(std::uint32_t offset) {
  while (offset != 0) {
    if (path_.size() >= kMaxDepth) {
      raiseCorruption();
      return false;
    }
    const IndexPage* p = page(offset);
    if (p == nullptr) return false;
    path_.push_back(Frame{offset, 0});
    offset = p->child(0);
  }
  return true;
}

bool IndexFile::settle() {
  while (!path_.empty()) {
    const IndexPage* p = page(path_.back().page);
    if (p == nullptr) return false;
    if (path_.back().slot < p->keyCount()) return true;
    path_.pop_back();
  }
  return false;
}

std::uint32_t IndexFile::currentRecord() {
  const IndexPage* p = page(path_.back().page);
  return p == nullptr ? lose() : p->recordNumber(path_.back().slot);
}

std::uint32_t IndexFile::first() {
  lose();
  if (!descendLeftmost(root_) || !settle()) return lose();
  known_ = true;
  return currentRecord();
}

std::uint32_t IndexFile::next() {
  if (!known_ || path_.empty()) return lose();
  if (onSuccessor_) {
    onSuccessor_ = false;
    return currentRecord();
  }
  // The entry being left: the next one must follow it, or the pages link
  // back into the part of the tree already walked.
  const IndexPage* p = page(path_.back().page);
  if (p == nullptr) return lose();
  std::memcpy(leftKey_.data(), p->key(path_.back().slot), leftKey_.size());
  const std::uint32_t leftRecord = p->recordNumber(path_.back().slot);

  Frame& top = path_.back();
  ++top.slot;
  p = page(top.page);
  if (p == nullptr) return lose();
  const std::uint32_t child = p->child(top.slot);
  if (child != 0 && !descendLeftmost(child)) return lose();
  if (!settle()) return lose();
  p = page(path_.back().page);
  if (p == nullptr) return lose();
  if (compareEntry(*p, path_.back().slot, leftKey_.data(), leftKey_.size(), leftRecord) <= 0) {
    raiseCorruption();
    return lose();
  }
  return p->recordNumber(path_.back().slot);
}

void IndexFile::seek(const Value& key, std::uint32_t recordNumber) {
  lose();
  encodeKey(key, description_.format, seekKey_.data());
  const std::size_t k = seekKey_.size();
  std::uint32_t offset = root_;
  while (offset != 0) {
    if (path_.size() >= kMaxDepth) raiseCorruption();
    const IndexPage* p = path_.size() < kMaxDepth ? page(offset) : nullptr;
    if (p == nullptr) {
      lose();
      return;
    }
    // The first slot whose (key, record number) is not below the one sought.
    std::size_t lo = 0;
    std::size_t hi = p->keyCount();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (compareEntry(*p, mid, seekKey_.data(), k, recordNumber) < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    path_.push_back(Frame{offset, static_cast<std::uint16_t>(lo)});
    if (lo < p->keyCount() && compareEntry(*p, lo, seekKey_.data(), k, recordNumber) == 0) {
      known_ = true;
      return;
    }
    offset = p->child(lo);
  }
  // No such entry: stand on the one that would follow it.
  if (settle()) {
    known_ = true;
    onSuccessor_ = true;
  } else {
    lose();
    known_ = true;
  }
}

std::vector<std::uint32_t> IndexFile::recordNumbersInOrder() {
  std::vector<std::uint32_t> order;
  for (std::uint32_t r = first(); r != 0; r = next()) order.push_back(r);
  return order;
}

}  // namespace zephranol
