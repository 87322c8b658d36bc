// Fuzz target: the index file's bytes. Any block taken as a header either is
// refused or decodes to a geometry whose pages fit in a block, and encodes
// back to the same header; any block taken as a page that passes the
// well-formedness check keeps every item it points to inside the block; and
// walking and searching any bytes taken as an index file ends, in order or
// with an error, without a fault: no walk gives more entries than the file
// has item slots, however its pages link.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/error_channel.h"
#include "support/memory_file_system.h"
#include "tables/index_file.h"
#include "tables/index_page.h"

namespace {

using namespace zephranol;

constexpr std::size_t kMaxPages = 8;

IndexBlock blockAt(const std::string& bytes, std::size_t n) {
  IndexBlock block{};
  const std::size_t at = n * kIndexBlockSize;
  if (at < bytes.size()) {
    std::memcpy(block.data(), bytes.data() + at, std::min(kIndexBlockSize, bytes.size() - at));
  }
  return block;
}

void checkHeader(const IndexBlock& block) {
  IndexHeader header;
  if (!decodeIndexHeader(block, header)) return;
  const IndexGeometry g{header.keyLength, header.maxKeys};
  if (g.freshItemOffset(g.maxKeys + 1u) > kIndexBlockSize) std::abort();
  IndexHeader again;
  if (!decodeIndexHeader(encodeIndexHeader(header), again)) std::abort();
  if (again.version != header.version || again.rootOffset != header.rootOffset ||
      again.keyLength != header.keyLength || again.keyDecimals != header.keyDecimals ||
      again.maxKeys != header.maxKeys || again.keyText != header.keyText) {
    std::abort();
  }
}

void checkPage(const IndexGeometry& g, const IndexBlock& block) {
  const IndexPage page(g, block);
  if (!page.isWellFormed()) return;
  const std::size_t firstItem = g.freshItemOffset(0);
  std::uint32_t sum = 0;
  for (std::size_t s = 0; s <= page.keyCount(); ++s) {
    const std::size_t at = page.itemOffset(s);
    if (at < firstItem || at + g.itemSize() > kIndexBlockSize) std::abort();
    sum += page.child(s);
    if (s < page.keyCount()) sum += page.recordNumber(s) + page.key(s)[g.keyLength - 1];
  }
  (void)sum;
}

void walk(const std::string& bytes, IndexKeyFormat format, std::uint32_t root) {
  std::string file = bytes;
  ErrorChannel errors;
  // Give up every error that allows it; end the run on the others.
  errors.installHandler([&errors](RunError& e) -> Value {
    if (!e.canDefault) errors.requestEnd(1);
    return false;
  });
  IndexDescription description;
  description.fileName = "fuzz.ntx";
  description.format = format;
  IndexFile index(errors, std::make_unique<testsupport::MemoryFile>(file), description, root);
  // A page may start at any byte, so every byte can begin a page's worth of
  // entries; a walk past that goes round in circles.
  const std::size_t mostEntries = (bytes.size() + 1) * index.geometry().maxKeys + 1;
  std::size_t steps = 0;
  for (std::uint32_t r = index.first(); r != 0; r = index.next()) {
    if (++steps > mostEntries) std::abort();
  }
  const std::string sought = bytes.substr(0, std::min<std::size_t>(format.length, bytes.size()));
  index.seek(Value{sought}, static_cast<std::uint32_t>(bytes.size()));
  for (steps = 0; index.hasCurrent() && index.next() != 0;) {
    if (++steps > mostEntries) std::abort();
  }
  index.close();
  if (file != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const IndexBlock header = blockAt(bytes, 0);
  checkHeader(header);

  // Character keys of 1 to 256 bytes, the length taken from the first byte.
  IndexKeyFormat format;
  format.type = IndexKeyType::Character;
  format.length = static_cast<std::uint16_t>(1 + data[0]);
  const IndexGeometry g = IndexGeometry::forKeyLength(format.length);
  const std::size_t pages = std::min(kMaxPages, (size + kIndexBlockSize - 1) / kIndexBlockSize);
  for (std::size_t n = 0; n < pages; ++n) checkPage(g, blockAt(bytes, n));

  // The tree's root is a page the index itself wrote, one of the first few.
  const std::uint32_t root =
      static_cast<std::uint32_t>(kIndexBlockSize * (1 + (size > 1 ? data[1] : 0) % (kMaxPages - 1)));
  walk(bytes, format, root);
  return 0;
}
