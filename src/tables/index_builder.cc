// Bulk load of the index tree, the evening out of its rightmost path, and the
// batched page writes.
#include "tables/index_builder.h"

#include <cerrno>

#include "core/file_errors.h"
#include "tables/dbfntx_errors.h"
#include "tables/index_rebalance.h"

namespace zephranol {

// Builds the index tree bottom-up from sorted entries, holding one open page per level in memory.
// The calls must run start, add for each entry, then finish. Full pages pass through store into a
// batch that flush writes out, while finish closes the open pages, repairs short ones on the right
// edge and writes the header to block 0. The first failure sets failed_, after which add, flush
// and finish refuse further work.
IndexBuilder::IndexBuilder(ErrorChannel& errors, FileHandle& file, std::string fileName,
                           const IndexKeyFormat& format, std::string keyText)
    : errors_(errors),
      file_(file),
      fileName_(std::move(fileName)),
      format_(format),
      keyText_(std::move(keyText)),
      geometry_(IndexGeometry::forKeyLength(format.length)) {
  batch_.reserve(kPagesPerWrite * kIndexBlockSize);
}

void IndexBuilder::raiseWriteError(int err) {
  RunError e = fileError(dbfntx::kLabel, gen::kWrite, dbfntx::kWrite, fileName_, err);
  errors_.raiseError(e);
  failed_ = true;
}

bool IndexBuilder::writeBlock(std::uint64_t offset, const void* data, std::size_t size) {
  IoStatus s = file_.writeAt(offset, data, size);
  if (!s.ok()) {
    raiseWriteError(s.err);
    return false;
  }
  return true;
}

bool IndexBuilder::start() {
  IoStatus s = file_.truncate(kIndexBlockSize);
  if (!s.ok()) {
    raiseWriteError(s.err);
    return false;
  }
  // finish increments this before use, so the header of a fresh build carries version 1.
  version_ = 0;
  return true;
}

std::uint32_t IndexBuilder::store(const IndexPage& page) {
  // The offset is fixed here, before the page reaches the file, so a parent can point to a child
  // still in the batch. This relies on batchStart_ plus the batch size matching nextFree_.
  const std::uint32_t offset = nextFree_;
  nextFree_ += kIndexBlockSize;
  batch_.insert(batch_.end(), page.bytes().begin(), page.bytes().end());
  if (batch_.size() == kPagesPerWrite * kIndexBlockSize) flush();
  return offset;
}

bool IndexBuilder::flush() {
  if (failed_) return false;
  if (batch_.empty()) return true;
  const bool ok = writeBlock(batchStart_, batch_.data(), batch_.size());
  batchStart_ += batch_.size();
  batch_.clear();
  return ok;
}

bool IndexBuilder::add(const std::uint8_t* key, std::uint32_t recordNumber) {
  if (failed_) return false;
  const std::uint16_t m = geometry_.maxKeys;
  std::uint32_t pending = 0;
  std::size_t level = 0;
  // Each full page on the way up gets its last child, is stored and is replaced by an empty one;
  // the entry then lands on the first level with room. If pages held 2 keys, entries 1 and 2 would
  // fill a leaf, and entry 3 would store it and become the first key of level 1, with that leaf as
  // its left child.
  while (level < levels_.size() && levels_[level].keyCount() == m) {
    levels_[level].setChild(m, pending);
    pending = store(levels_[level]);
    levels_[level] = IndexPage(geometry_);
    ++level;
  }
  if (level == levels_.size()) levels_.emplace_back(geometry_);
  // Taken only after emplace_back, which may move the pages and leave an earlier reference
  // dangling.
  IndexPage& page = levels_[level];
  const std::uint16_t c = page.keyCount();
  page.setItem(c, pending, recordNumber, key);
  page.setKeyCount(static_cast<std::uint16_t>(c + 1));
  return !failed_;
}

bool IndexBuilder::finish() {
  if (failed_) return false;
  // With no entries at all, a single empty leaf becomes the root.
  if (levels_.empty()) levels_.emplace_back(geometry_);
  levels_[0].setChild(levels_[0].keyCount(), 0);
  // Going from the leaves up, each stored page becomes the last child of the page above, and the
  // topmost one is the root. A page below the root can even hold 0 keys here, when the last entry
  // went up as a separator.
  for (std::size_t level = 0; level < levels_.size(); ++level) {
    const std::uint32_t offset = store(levels_[level]);
    if (level + 1 < levels_.size()) {
      IndexPage& parent = levels_[level + 1];
      parent.setChild(parent.keyCount(), offset);
      if (levels_[level].keyCount() < geometry_.halfPage()) shortPageBelowRoot_ = true;
    } else {
      root_ = offset;
    }
  }
  levels_.clear();
  // The batch must be on disk first, because evening out reads the pages back from the file.
  if (!flush()) return false;
  if (shortPageBelowRoot_ && !evenOutRightmostPath()) return false;

  IndexHeader header;
  header.version = ++version_;
  header.rootOffset = root_;
  header.keyLength = format_.length;
  header.keyDecimals = format_.decimals;
  header.maxKeys = geometry_.maxKeys;
  header.keyText = keyText_;
  const IndexBlock block = encodeIndexHeader(header);
  return writeBlock(0, block.data(), block.size());
}

bool IndexBuilder::readPage(std::uint32_t offset, IndexPage& page) {
  IndexBlock block{};
  IoStatus s = file_.readAt(offset, block.data(), block.size());
  // A short read without an error code also counts as a failure and is reported as EIO.
  if (!s.ok() || s.count != block.size()) {
    RunError e = fileError(dbfntx::kLabel, gen::kRead, dbfntx::kRead, fileName_,
                           s.ok() ? EIO : s.err);
    errors_.raiseError(e);
    failed_ = true;
    return false;
  }
  page = IndexPage(geometry_, block);
  return true;
}

bool IndexBuilder::evenOutRightmostPath() {
  // Pages touched by the walk, by offset; each is written back once.
  std::map<std::uint32_t, IndexPage> touched;
  std::map<std::uint32_t, bool> changed;
  // Pointers returned here stay valid while more pages are fetched, because std::map does not move
  // its elements on insertion.
  auto fetch = [&](std::uint32_t offset) -> IndexPage* {
    auto it = touched.find(offset);
    if (it != touched.end()) return &it->second;
    IndexPage page;
    if (!readPage(offset, page)) return nullptr;
    return &touched.emplace(offset, page).first->second;
  };

  // The walk runs from the root down, so a short page can receive keys before its turn as parent;
  // with 0 keys it would have no left child to offer for evening out its last one.
  std::uint32_t parentOffset = root_;
  while (true) {
    IndexPage* parent = fetch(parentOffset);
    if (parent == nullptr) return false;
    const std::uint16_t c = parent->keyCount();
    const std::uint32_t rightOffset = parent->child(c);
    if (rightOffset == 0) break;
    IndexPage* right = fetch(rightOffset);
    if (right == nullptr) return false;
    if (c > 0 && right->keyCount() < geometry_.halfPage()) {
      const std::uint32_t leftOffset = parent->child(c - 1u);
      IndexPage* left = fetch(leftOffset);
      if (left == nullptr) return false;
      if (rebalanceSiblings(*parent, c - 1u, *left, *right)) {
        changed[parentOffset] = changed[leftOffset] = changed[rightOffset] = true;
      }
    }
    parentOffset = rightOffset;
  }
  for (const auto& [offset, isChanged] : changed) {
    const IndexBlock& bytes = touched.at(offset).bytes();
    if (isChanged && !writeBlock(offset, bytes.data(), bytes.size())) return false;
  }
  return true;
}

}  // namespace zephranol
