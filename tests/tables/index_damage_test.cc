// Walking an index file whose pages were damaged after it was built: pages
// that link back up the tree or into a part already walked end the walk
// with a corruption error instead of going round in circles.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/run_error.h"
#include "index_test_support.h"
#include "support/case_names.h"
#include "tables/index_file.h"

namespace zephranol {
namespace {

using indextest::RecordingHandler;
using indextest::ScratchDir;

// Byte offsets of the three pages. They must match the order in which the test appends the pages
// after the 1024-byte header block.
constexpr std::uint32_t kRoot = 1024;
constexpr std::uint32_t kLeft = 2048;
constexpr std::uint32_t kRight = 3072;

struct Entry {
  char key;
  std::uint32_t record;
};

IndexBlock pageOf(const IndexGeometry& g, const std::vector<Entry>& entries,
                  const std::vector<std::uint32_t>& children) {
  IndexPage page(g);
  page.setKeyCount(static_cast<std::uint16_t>(entries.size()));
  // Runs one slot past the last key, because a page has one child more than it has keys. That last
  // slot gets a zero key and record number, and a child not listed becomes 0, which marks a leaf.
  for (std::size_t s = 0; s <= entries.size(); ++s) {
    const std::uint32_t child = s < children.size() ? children[s] : 0;
    const auto key = static_cast<std::uint8_t>(s < entries.size() ? entries[s].key : 0);
    page.setItem(s, child, s < entries.size() ? entries[s].record : 0, &key);
  }
  return page.bytes();
}

struct DamageCase {
  const char* what;
  // Children of the root's two slots and of the left leaf's first slot.
  std::uint32_t rootFirst, rootSecond, leftFirst;
  std::vector<std::uint32_t> walk;
  // Errors of both walks together, the full one and the one from the seek. When the left leaf
  // links back through its first slot there is just one: the seek for "b" starts beyond that slot
  // and never follows it.
  std::size_t corruptions;
};

// GoogleTest finds this by argument lookup and prints the case's words instead of its raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }

class DamagedPages : public ::testing::TestWithParam<DamageCase> {
 protected:
  ScratchDir dir;
  ErrorChannel errors;
  RecordingHandler recorded;
};

TEST_P(DamagedPages, EndTheWalk) {
  const DamageCase& c = GetParam();
  // A corruption error allows only Quit.
  recorded.install(errors);
  recorded.answer = [this](RunError&) -> Value {
    errors.requestEnd(1);
    return false;
  };
  IndexKeyFormat format;
  format.type = IndexKeyType::Character;
  format.length = 1;
  const IndexGeometry g = IndexGeometry::forKeyLength(1);
  // The header block can stay zero, since the root's offset is handed to the index directly.
  std::string bytes(kIndexBlockSize, '\0');
  for (const IndexBlock& b : {pageOf(g, {{'m', 4}}, {c.rootFirst, c.rootSecond}),
                              pageOf(g, {{'a', 2}, {'c', 7}, {'k', 1}}, {c.leftFirst}),
                              pageOf(g, {{'p', 3}, {'z', 5}}, {})}) {
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  const std::string name = dir.file("damaged.ntx");
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before it is opened below.
  std::ofstream(name, std::ios::binary) << bytes;

  int err = 0;
  IndexDescription description;
  description.fileName = name;
  description.format = format;
  IndexFile index(errors, posixFileSystem().open(name, OpenMode::SharedReadOnly, err),
                  description, kRoot);
  EXPECT_EQ(index.recordNumbersInOrder(), c.walk) << c.what;
  // "b" is not in the tree and sorts between 'a' and 'c', so this walk starts inside the left
  // leaf. With both children one page, it goes on over 'c', 'k' and 'm' and then meets the left
  // leaf again, which gives the second error.
  index.seek(Value{std::string("b")}, 1);
  // The sound tree has six entries, so ten steps reach its end, and the bound stops the test from
  // hanging should a cycle go unnoticed.
  for (int step = 0; step < 10 && index.hasCurrent() && index.next() != 0; ++step) {
  }
  ASSERT_EQ(recorded.raised.size(), c.corruptions) << c.what;
  for (const RunError& e : recorded.raised) {
    EXPECT_EQ(formatErrorMessage(e), "Error DBFNTX/1012  Corruption detected: " + name) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DamagedPages,
    ::testing::Values(
        DamageCase{"sound", kLeft, kRight, 0, {2, 7, 1, 4, 3, 5}, 0},
        DamageCase{"the root is its own first child", kRoot, kRight, 0, {}, 2},
        DamageCase{"a leaf links back to the root", kLeft, kRight, kRoot, {}, 1},
        DamageCase{"both children are one page", kLeft, kLeft, 0, {2, 7, 1, 4}, 2}),
    [](const auto& info) { return testsupport::wordsName(info.param.what); });

}  // namespace
}  // namespace zephranol
