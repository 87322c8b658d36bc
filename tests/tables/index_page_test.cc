// The index file's header block and page layout, byte by byte.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/index_page.h"

namespace zephranol {
namespace {

// Compares the encoded header block and a fresh page with fixed offsets, using two helpers that
// put little-endian numbers together from single bytes. Reading the bytes directly matters because
// encoding and decoding could agree with each other on a wrong layout.
std::uint16_t at16(const IndexBlock& b, std::size_t o) {
  return static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8));
}
std::uint32_t at32(const IndexBlock& b, std::size_t o) {
  return at16(b, o) | (static_cast<std::uint32_t>(at16(b, o + 2)) << 16);
}

TEST(IndexGeometry, PageCapacityFollowsKeyLength) {
  EXPECT_EQ(maxKeysForKeyLength(10), 50);
  // Capacities are even, so half a page is a whole number of keys.
  EXPECT_EQ(IndexGeometry::forKeyLength(10).halfPage(), 25);
  EXPECT_EQ(maxKeysForKeyLength(1), 90);    // 91 is odd
  EXPECT_EQ(maxKeysForKeyLength(19), 34);   // 35 is odd
  EXPECT_EQ(maxKeysForKeyLength(256), 2);
}

TEST(IndexHeaderBlock, FieldsAtTheirOffsets) {
  IndexHeader h;
  h.version = 1;
  h.rootOffset = 3072;
  h.keyLength = 10;
  h.keyDecimals = 0;
  h.maxKeys = 50;
  h.keyText = "-nciting";
  const IndexBlock b = encodeIndexHeader(h);
  EXPECT_EQ(at16(b, 0), 6);
  EXPECT_EQ(at16(b, 2), 1);
  EXPECT_EQ(at32(b, 4), 3072u);
  EXPECT_EQ(at32(b, 8), 0u);
  // An item is a 4-byte child offset, a 4-byte record number and the key: 4 + 4 + 10 = 18.
  EXPECT_EQ(at16(b, 12), 18);
  EXPECT_EQ(at16(b, 14), 10);
  EXPECT_EQ(at16(b, 16), 0);
  EXPECT_EQ(at16(b, 18), 50);
  EXPECT_EQ(at16(b, 20), 25);
  EXPECT_EQ(std::memcmp(&b[22], "-nciting", 8), 0);
  // The text ends at 22 + 8 = 30, and the rest of the block is zero.
  for (std::size_t i = 30; i < kIndexBlockSize; ++i) ASSERT_EQ(b[i], 0) << "offset " << i;

  IndexHeader back;
  ASSERT_TRUE(decodeIndexHeader(b, back));
  EXPECT_EQ(back.rootOffset, 3072u);
  EXPECT_EQ(back.keyText, "-nciting");
}

TEST(IndexPageLayout, FreshPageHasSlotsInOrder) {
  const IndexGeometry g = IndexGeometry::forKeyLength(10);
  IndexPage page(g);
  const std::uint8_t key[10] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '7'};
  page.setItem(0, 2048, 9, key);
  page.setKeyCount(1);
  const IndexBlock& b = page.bytes();
  EXPECT_EQ(at16(b, 0), 1);
  // 50 keys need 51 slots, since the last child has no key. The slot table takes 2 + 2 * 51 = 104
  // bytes, where the first item begins.
  for (std::size_t s = 0; s <= 50; ++s) ASSERT_EQ(at16(b, 2 + 2 * s), 104 + 18 * s);
  EXPECT_EQ(at16(b, 102), 1004);
  EXPECT_EQ(at32(b, 104), 2048u);
  EXPECT_EQ(at32(b, 108), 9u);
  EXPECT_EQ(std::memcmp(&b[112], key, 10), 0);
  // The last item ends at 1004 + 18 = 1022, leaving two bytes unused.
  EXPECT_EQ(at16(b, 1022), 0);
}

}  // namespace
}  // namespace zephranol
