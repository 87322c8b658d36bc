// Encoding of the index header block and of the tree pages.
#include "tables/index_page.h"

#include <algorithm>
#include <cstring>

#include "tables/little_endian.h"

namespace zephranol {

namespace {

// Header field offsets.
constexpr std::size_t kTypeAt = 0;
constexpr std::size_t kVersionAt = 2;
constexpr std::size_t kRootAt = 4;
constexpr std::size_t kFreeAt = 8;
constexpr std::size_t kItemSizeAt = 12;
constexpr std::size_t kKeyLengthAt = 14;
constexpr std::size_t kDecimalsAt = 16;
constexpr std::size_t kMaxKeysAt = 18;
constexpr std::size_t kHalfPageAt = 20;
constexpr std::size_t kKeyTextAt = 22;

constexpr std::size_t kPageCountAt = 0;
constexpr std::size_t kPageOffsetsAt = 2;
constexpr std::size_t kChildAt = 0;
constexpr std::size_t kRecordAt = 4;
constexpr std::size_t kKeyAt = 8;

// Keys shorter than this still leave room for several per page.
constexpr std::uint16_t kPageRoom = 1022;
// What a slot costs beyond its key: 4 bytes of child offset, 4 of record number and 2 in the
// offset table.
constexpr std::uint16_t kItemOverhead = 10;


}  // namespace

// The - 1 gives up one slot for the item that holds only the last child. K = 10 gives 1022 / 20 =
// 51, then 50; K = 8 gives 56, then 55, which is odd and drops to 54. From K = 502 on no key fits
// and the result is 0; the max also catches the -1 that comes up once K exceeds 1012.
std::uint16_t maxKeysForKeyLength(std::uint16_t keyLength) {
  int m = kPageRoom / (keyLength + kItemOverhead) - 1;
  if (m > 2 && m % 2 == 1) --m;
  return static_cast<std::uint16_t>(std::max(m, 0));
}

IndexGeometry IndexGeometry::forKeyLength(std::uint16_t keyLength) {
  return IndexGeometry{keyLength, maxKeysForKeyLength(keyLength)};
}

std::uint16_t IndexGeometry::freshItemOffset(std::size_t slot) const {
  // The count takes 2 bytes and the M + 1 offsets 2 each, hence 2M + 4. With K = 10 and M = 50
  // slot 0 lies at 104 and slot 1 at 122.
  return static_cast<std::uint16_t>(2u * maxKeys + 4u + slot * itemSize());
}

IndexBlock encodeIndexHeader(const IndexHeader& header) {
  // The zero fill supplies the flags, condition text, tag name and tail, which get no store below.
  IndexBlock b{};
  storeLe16(&b[kTypeAt], kIndexFileType);
  storeLe16(&b[kVersionAt], header.version);
  storeLe32(&b[kRootAt], header.rootOffset);
  storeLe32(&b[kFreeAt], 0);
  storeLe16(&b[kItemSizeAt], static_cast<std::uint16_t>(header.keyLength + 8));
  storeLe16(&b[kKeyLengthAt], header.keyLength);
  storeLe16(&b[kDecimalsAt], header.keyDecimals);
  storeLe16(&b[kMaxKeysAt], header.maxKeys);
  storeLe16(&b[kHalfPageAt], static_cast<std::uint16_t>(header.maxKeys / 2));
  std::memcpy(&b[kKeyTextAt], header.keyText.data(),
              std::min(header.keyText.size(), kMaxKeyTextLength));
  return b;
}

// A wrong file type leaves header untouched, but the later checks fail after its fields have been
// overwritten, so use header only on true. The stored item size and M / 2 are not read, as
// IndexGeometry computes both from K and M.
bool decodeIndexHeader(const IndexBlock& b, IndexHeader& header) {
  if (loadLe16(&b[kTypeAt]) != kIndexFileType) return false;
  header.version = loadLe16(&b[kVersionAt]);
  header.rootOffset = loadLe32(&b[kRootAt]);
  header.keyLength = loadLe16(&b[kKeyLengthAt]);
  header.keyDecimals = loadLe16(&b[kDecimalsAt]);
  header.maxKeys = loadLe16(&b[kMaxKeysAt]);
  const auto* text = reinterpret_cast<const char*>(&b[kKeyTextAt]);
  // Key text that fills all 256 bytes has no NUL after it, so the length has to be bounded.
  header.keyText.assign(text, strnlen(text, kMaxKeyTextLength));
  if (header.keyLength == 0 || header.maxKeys == 0) return false;
  const IndexGeometry g{header.keyLength, header.maxKeys};
  return g.freshItemOffset(header.maxKeys + 1u) <= kIndexBlockSize;
}

IndexPage::IndexPage(const IndexGeometry& geometry) : geometry_(geometry) {
  // Runs through slot M because a full page needs M + 1 items. The count and child links stay zero
  // from the initializer of bytes_.
  for (std::size_t s = 0; s <= geometry_.maxKeys; ++s) {
    setItemOffset(s, geometry_.freshItemOffset(s));
  }
}

IndexPage::IndexPage(const IndexGeometry& geometry, const IndexBlock& bytes)
    : geometry_(geometry), bytes_(bytes) {}

// item() follows stored offsets without a check of its own, so a page read from a file should pass
// here before its items are used. The count is tested first to keep the loop within the M + 1
// table entries. Slot c is included since its child link is used, and offsets below the first item
// would point into the table itself.
bool IndexPage::isWellFormed() const {
  const std::uint16_t count = keyCount();
  if (count > geometry_.maxKeys) return false;
  const std::size_t firstItem = geometry_.freshItemOffset(0);
  for (std::size_t s = 0; s <= count; ++s) {
    const std::size_t at = itemOffset(s);
    if (at < firstItem || at + geometry_.itemSize() > kIndexBlockSize) return false;
  }
  return true;
}

std::uint16_t IndexPage::keyCount() const { return loadLe16(&bytes_[kPageCountAt]); }
void IndexPage::setKeyCount(std::uint16_t count) { storeLe16(&bytes_[kPageCountAt], count); }

std::uint16_t IndexPage::itemOffset(std::size_t slot) const {
  return loadLe16(&bytes_[kPageOffsetsAt + 2 * slot]);
}
void IndexPage::setItemOffset(std::size_t slot, std::uint16_t offset) {
  storeLe16(&bytes_[kPageOffsetsAt + 2 * slot], offset);
}

std::uint8_t* IndexPage::item(std::size_t slot) { return &bytes_[itemOffset(slot)]; }
const std::uint8_t* IndexPage::item(std::size_t slot) const {
  return &bytes_[itemOffset(slot)];
}

std::uint32_t IndexPage::child(std::size_t slot) const { return loadLe32(item(slot) + kChildAt); }
void IndexPage::setChild(std::size_t slot, std::uint32_t offset) {
  storeLe32(item(slot) + kChildAt, offset);
}
std::uint32_t IndexPage::recordNumber(std::size_t slot) const {
  return loadLe32(item(slot) + kRecordAt);
}
const std::uint8_t* IndexPage::key(std::size_t slot) const { return item(slot) + kKeyAt; }

void IndexPage::setItem(std::size_t slot, std::uint32_t childOffset, std::uint32_t record,
                        const std::uint8_t* keyBytes) {
  setChild(slot, childOffset);
  setEntry(slot, record, keyBytes);
}

void IndexPage::setEntry(std::size_t slot, std::uint32_t record, const std::uint8_t* keyBytes) {
  std::uint8_t* p = item(slot);
  storeLe32(p + kRecordAt, record);
  // Copies exactly keyLength bytes, so keyBytes must supply that many and must not overlap this
  // item.
  std::memcpy(p + kKeyAt, keyBytes, geometry_.keyLength);
}

}  // namespace zephranol
