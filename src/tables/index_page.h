// The bytes of an index file: the header block and the tree pages. All
// integers are little-endian and unsigned; the file is a sequence of
// 1024-byte blocks, block 0 the header, every other block a page addressed by
// its byte offset.
//
// Header block:
//   OFFSET  SIZE  CONTENT
//   0       2     file type: 6
//   2       2     version counter (1 in a freshly built file)
//   4       4     byte offset of the root page
//   8       4     byte offset of the first free page: 0
//   12      2     item size: K + 8
//   14      2     key length K
//   16      2     key decimals
//   18      2     M, the maximum number of keys in a page
//   20      2     M / 2, rounded down
//   22      256   key text, NUL-padded
//   278     1     unique flag: 0        279  1  0
//   280     1     descending flag: 0    281  1  0
//   282     256   condition text: all zero
//   538     12    tag name: all zero
//   550     1     custom flag: 0
//   551     473   zero
//
// Page block:
//   OFFSET  SIZE             CONTENT
//   0       2                number of keys c (0 ... M)
//   2       2 * (M + 1)      item offsets: slot s -> byte offset of its item
//   2M + 4  (K + 8)(M + 1)   the item slots
//
// Item (K + 8 bytes):
//   0  4  byte offset of the child page holding the keys before this one
//   4  4  record number
//   8  K  key bytes
//
// Items 0 ... c-1 hold the keys in ascending order; slot c holds only the
// child with the keys after the last one. A fresh page has its offsets in
// slot order; rebalancing permutes the offsets instead of moving items, so
// every reader goes through them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zephranol {

inline constexpr std::size_t kIndexBlockSize = 1024;
inline constexpr std::uint16_t kIndexFileType = 6;
inline constexpr std::size_t kMaxKeyTextLength = 256;

// Key length and the page capacity that follows from it.
struct IndexGeometry {
  std::uint16_t keyLength = 0;
  std::uint16_t maxKeys = 0;

  static IndexGeometry forKeyLength(std::uint16_t keyLength);
  std::size_t itemSize() const { return keyLength + 8u; }
  std::uint16_t halfPage() const { return maxKeys / 2; }
  // Where slot s of a fresh page keeps its item.
  std::uint16_t freshItemOffset(std::size_t slot) const;
};

// M from K: floor(1022 / (K + 10)) - 1, lowered by one when odd and above 2.
std::uint16_t maxKeysForKeyLength(std::uint16_t keyLength);

struct IndexHeader {
  std::uint16_t version = 0;
  std::uint32_t rootOffset = 0;
  std::uint16_t keyLength = 0;
  std::uint16_t keyDecimals = 0;
  std::uint16_t maxKeys = 0;
  std::string keyText;
};

using IndexBlock = std::array<std::uint8_t, kIndexBlockSize>;

IndexBlock encodeIndexHeader(const IndexHeader& header);
// False when the block is not an index header this system can read.
bool decodeIndexHeader(const IndexBlock& block, IndexHeader& header);

// One page held in memory, read and written through its item offsets.
class IndexPage {
 public:
  IndexPage() = default;
  // A fresh, empty page: all zero, item offsets in slot order.
  explicit IndexPage(const IndexGeometry& geometry);
  // A page as read from the file.
  IndexPage(const IndexGeometry& geometry, const IndexBlock& bytes);

  const IndexGeometry& geometry() const { return geometry_; }
  const IndexBlock& bytes() const { return bytes_; }
  // False when the count or an item offset would reach outside the page.
  bool isWellFormed() const;

  std::uint16_t keyCount() const;
  void setKeyCount(std::uint16_t count);

  std::uint16_t itemOffset(std::size_t slot) const;
  void setItemOffset(std::size_t slot, std::uint16_t offset);

  std::uint32_t child(std::size_t slot) const;
  void setChild(std::size_t slot, std::uint32_t offset);
  std::uint32_t recordNumber(std::size_t slot) const;
  const std::uint8_t* key(std::size_t slot) const;

  // Child, record number and key bytes of one item.
  void setItem(std::size_t slot, std::uint32_t child, std::uint32_t recordNumber,
               const std::uint8_t* key);
  // Record number and key bytes only (the child link stays).
  void setEntry(std::size_t slot, std::uint32_t recordNumber, const std::uint8_t* key);

 private:
  std::uint8_t* item(std::size_t slot);
  const std::uint8_t* item(std::size_t slot) const;

  IndexGeometry geometry_;
  IndexBlock bytes_{};
};

}  // namespace zephranol
