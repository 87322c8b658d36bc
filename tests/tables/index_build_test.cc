// Building index files: the order of the entries, the shape of the tree the
// bulk load leaves, the spill of sorted runs, and the errors of a build.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "index_test_support.h"
#include "tables/index_creation.h"

namespace zephranol {
namespace {

using indextest::FaultyFileSystem;
using indextest::RecordingHandler;
using indextest::ScratchDir;
using indextest::WalkedEntry;
using indextest::fileBytes;
using indextest::walkIndexBytes;

// With a 10-byte key an item takes 18 bytes: 4 for the child, 4 for the record number and 10 for
// the key. The offsets and page counts expected below rest on this.
const IndexKeyFormat kTenDigits{IndexKeyType::Numeric, 10, 0};

class IndexBuild : public ::testing::Test {
 protected:
  // Builds "t.ntx" over records whose keys are `keys` (record n has keys[n-1]).
  std::unique_ptr<IndexFile> build(const std::vector<Value>& keys,
                                   const IndexBuildOptions& options = {}) {
    IndexDescription d;
    d.fileName = name();
    d.keyText = "-nciting";
    d.format = kTenDigits;
    return createIndexFile(
        errors, files, d, static_cast<std::uint32_t>(keys.size()),
        [&](const KeySink& sink) {
          for (std::size_t i = 0; i < keys.size(); ++i) {
            // Record numbers start at 1, so slot i of the vector belongs to record i + 1. A false
            // from the sink means the build is over, and it is passed on at once.
            if (!sink(static_cast<std::uint32_t>(i + 1), keys[i])) return false;
          }
          return true;
        },
        options);
  }
  std::string name() const { return dir.file("t.ntx"); }
  std::vector<WalkedEntry> walk() const { return walkIndexBytes(fileBytes(name())); }
  // The page is copied from the file as it stands on disk, not taken from the open index, so the
  // tests check what was really written. The offset is in bytes from the start of the file.
  IndexPage pageAt(std::uint32_t offset) const {
    const auto bytes = fileBytes(name());
    IndexBlock b{};
    std::copy_n(bytes.begin() + offset, kIndexBlockSize, b.begin());
    return IndexPage(IndexGeometry::forKeyLength(10), b);
  }

  static std::vector<Value> ascending(int count) {
    std::vector<Value> keys;
    for (int i = 1; i <= count; ++i) keys.push_back(NumValue::int32(i));
    return keys;
  }

  ScratchDir dir;
  ErrorChannel errors;
  FaultyFileSystem files;
  // Records nothing until a test installs it on the error channel.
  RecordingHandler recorded;
};

TEST_F(IndexBuild, NineTransitionsInDescendingCitingOrder) {
  std::vector<Value> keys;
  // The citing number is negated so that ascending keys run from citing 3 down to 1. Equal keys
  // follow their record numbers, so records 7, 8, 9 (key -3) come first and 1, 2, 3 (key -1) last.
  for (int citing : {1, 1, 1, 2, 2, 2, 3, 3, 3}) keys.push_back(NumValue::int32(-citing));
  auto index = build(keys);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->recordNumbersInOrder(),
            (std::vector<std::uint32_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));

  // Found again by key and record number, the walk goes on in index order.
  index->seek(NumValue::int32(-2), 6);
  EXPECT_EQ(index->next(), 1u);
  index->seek(NumValue::int32(-3), 9);
  EXPECT_EQ(index->next(), 4u);
  // Record 3 holds the last entry, so the next step returns 0, the sign that the walk is over.
  index->seek(NumValue::int32(-1), 3);
  EXPECT_EQ(index->next(), 0u);
}

TEST_F(IndexBuild, EmptyTableGivesHeaderAndOneEmptyLeaf) {
  auto index = build({});
  ASSERT_TRUE(index);
  EXPECT_EQ(index->first(), 0u);
  const auto bytes = fileBytes(name());
  // One 1024-byte header block and one leaf of the same size.
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(bytes[2], 1);  // version counter
  // The little-endian value at byte 4 equals the offset of the only leaf, which starts right after
  // the header.
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), 1024);
  EXPECT_EQ(pageAt(1024).keyCount(), 0);
}

TEST_F(IndexBuild, FiftyOneEntriesEndAsTwoLeavesOf25AndThe26thInTheRoot) {
  // A page holds at most 50 of these keys: 104 bytes of count and offsets, then 51 items of 18
  // bytes, the last of them carrying only a child. Entries 1 to 50 fill the left leaf, 51 becomes
  // the separator and the right leaf is empty. Sharing them evenly leaves 1 to 25 on the left, 26
  // in the root and 27 to 51 on the right.
  auto index = build(ascending(51));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->rootOffset(), 3072u);
  const IndexPage left = pageAt(1024), right = pageAt(2048), root = pageAt(3072);
  EXPECT_EQ(left.keyCount(), 25);
  EXPECT_EQ(right.keyCount(), 25);
  ASSERT_EQ(root.keyCount(), 1);
  EXPECT_EQ(root.recordNumber(0), 26u);
  EXPECT_EQ(root.child(0), 1024u);
  EXPECT_EQ(root.child(1), 2048u);
  // The right leaf's items were written in place; its offsets moved.
  EXPECT_EQ(right.itemOffset(25), 104);
  EXPECT_EQ(right.itemOffset(0), 104 + 18);
  EXPECT_EQ(right.itemOffset(24), 104 + 18 * 25);
  EXPECT_EQ(right.recordNumber(0), 27u);
  EXPECT_EQ(right.recordNumber(24), 51u);

  std::vector<std::uint32_t> expected(51);
  for (std::uint32_t i = 0; i < 51; ++i) expected[i] = i + 1;
  EXPECT_EQ(index->recordNumbersInOrder(), expected);
}

TEST_F(IndexBuild, FullLeftLeafAndRightLeafOfThreeEndAs27And26) {
  // The left leaf takes 1 to 50, the separator is 51 and the right leaf has 52 to 54. Beside a
  // separator, 53 keys remain to share, so the left keeps 27, entry 28 goes up and the right ends
  // with 29 to 54.
  auto index = build(ascending(54));
  ASSERT_TRUE(index);
  const IndexPage left = pageAt(1024), right = pageAt(2048), root = pageAt(3072);
  EXPECT_EQ(left.keyCount(), 27);
  EXPECT_EQ(right.keyCount(), 26);
  EXPECT_EQ(root.recordNumber(0), 28u);
  // Right leaf: its three keys moved up by 23 slots, the separator in slot 22.
  EXPECT_EQ(right.itemOffset(23), 104);
  EXPECT_EQ(right.itemOffset(26), 104 + 18 * 3);
  EXPECT_EQ(right.itemOffset(0), 104 + 18 * 4);
  EXPECT_EQ(right.recordNumber(22), 51u);
  EXPECT_EQ(right.recordNumber(0), 29u);
  EXPECT_EQ(right.recordNumber(25), 54u);
  EXPECT_EQ(index->recordNumbersInOrder().size(), 54u);
}

// Many equal keys, three levels, runs spilled and merged.
void expectEveryEntryOnceInOrder(const std::vector<WalkedEntry>& walked,
                                 const std::vector<Value>& keys) {
  ASSERT_EQ(walked.size(), keys.size());
  // One slot more than there are keys, because record numbers start at 1 and slot 0 stays unused.
  std::vector<bool> seen(keys.size() + 1);
  for (std::size_t i = 0; i < walked.size(); ++i) {
    const WalkedEntry& e = walked[i];
    ASSERT_GE(e.recordNumber, 1u);
    ASSERT_LE(e.recordNumber, keys.size());
    ASSERT_FALSE(seen[e.recordNumber]);
    seen[e.recordNumber] = true;
    // The key in the file must be the one its own record supplied, so an entry paired with the
    // wrong record number is caught even if the order looks right.
    ASSERT_EQ(e.key, keyBytes(keys[e.recordNumber - 1], kTenDigits));
    if (i > 0) {
      // Strictly less over key and then record number: equal keys are allowed, but only with
      // rising record numbers.
      ASSERT_LT(std::tie(walked[i - 1].key, walked[i - 1].recordNumber),
                std::tie(e.key, e.recordNumber));
    }
  }
}

// Spreads the keys out of order but repeatably. With 97 distinct values, record 1 gives 7919 % 97
// = 62, so key -62, and record 2 gives 27, so key -27. The product must stay within an int; at
// 100000 records it is 791,900,000, well inside.
std::vector<Value> scatteredKeys(int count, int distinct) {
  std::vector<Value> keys;
  for (int r = 1; r <= count; ++r) keys.push_back(NumValue::int32(-((r * 7919) % distinct)));
  return keys;
}

TEST_F(IndexBuild, ThreeLevelsFromSpilledRuns) {
  const auto keys = scatteredKeys(6000, 97);
  IndexBuildOptions options;
  // The keys alone take 60,000 bytes, so an area of 4096 forces many runs to be spilled and
  // merged.
  options.sortAreaBytes = 4096;
  options.sortFileName = dir.file("runs.tmp");
  auto index = build(keys, options);
  ASSERT_TRUE(index);
  const auto walked = walk();
  expectEveryEntryOnceInOrder(walked, keys);
  int depth = 0;
  for (const auto& e : walked) depth = std::max(depth, e.depth);
  // Depth counts from 0 at the root, so 2 means three levels. Two levels hold at most 50 + 51 * 50
  // = 2600 entries, too few for 6000.
  EXPECT_EQ(depth, 2);

  std::vector<std::uint32_t> walkedRecords;
  for (const auto& e : walked) walkedRecords.push_back(e.recordNumber);
  EXPECT_EQ(index->recordNumbersInOrder(), walkedRecords);
  EXPECT_FALSE(std::filesystem::exists(options.sortFileName));
}

TEST_F(IndexBuild, SortFileIsNamelessFromItsCreationInTheWorkingFolder) {
  // Whatever way the run ends from here on (a cancel, a signal, a failure
  // that never unwinds), nothing of the sort file is left behind: its name
  // is gone from the moment it exists. Without a name given, it is made in
  // the working folder (a relative name), never in a temporary directory.
  const auto keys = scatteredKeys(3000, 97);
  for (const std::string& given : {dir.file("runs.tmp"), std::string()}) {
    SCOPED_TRACE(given);
    const std::string expected = given.empty() ? IndexSorter::kSortFileName : given;
    // The same file system serves both rounds, so the list is emptied to count this round's opens
    // alone.
    files.opened.clear();
    IndexDescription d{name(), "-nciting", {}, kTenDigits};
    int namesSeen = 0;
    auto index = createIndexFile(errors, files, d, static_cast<std::uint32_t>(keys.size()),
        [&](const KeySink& sink) {
          for (std::uint32_t r = 1; r <= keys.size(); ++r) {
            if (!sink(r, keys[r - 1])) return false;
            // Looked up after each key taken, while runs are being spilled: 30,000 bytes of keys
            // pass through a 1024-byte area. The link status is used so that a dangling link of
            // that name would count too.
            namesSeen += std::filesystem::exists(std::filesystem::symlink_status(expected));
          }
          return true;
        },
        IndexBuildOptions{1024, given});
    ASSERT_TRUE(index);
    expectEveryEntryOnceInOrder(walk(), keys);
    // Shows that a sort file was really made under the expected name; without this, seeing no name
    // would prove nothing.
    EXPECT_EQ(std::count(files.opened.begin(), files.opened.end(), expected), 1);
    EXPECT_EQ(namesSeen, 0);
    EXPECT_TRUE(files.removed.empty());
  }
}

TEST_F(IndexBuild, DefaultSortAreaSpillsBeyondAMegabyteOfEntries) {
  // A 10-byte key and a 4-byte record number make 14 bytes an entry, 1.4 million in all, which is
  // more than a megabyte.
  const auto keys = scatteredKeys(100000, 1024);
  IndexBuildOptions options;
  options.sortFileName = dir.file("runs.tmp");
  ASSERT_TRUE(build(keys, options));
  EXPECT_NE(std::find(files.opened.begin(), files.opened.end(), options.sortFileName),
            files.opened.end());
  expectEveryEntryOnceInOrder(walk(), keys);
  EXPECT_FALSE(std::filesystem::exists(options.sortFileName));
}

TEST_F(IndexBuild, SmallTableIsSortedWithoutATemporaryFile) {
  IndexBuildOptions options;
  options.sortFileName = dir.file("runs.tmp");
  // Here the entries come to about 7000 bytes, so the sort must finish in memory and never open
  // the name it was given.
  ASSERT_TRUE(build(scatteredKeys(500, 7), options));
  EXPECT_EQ(std::count(files.opened.begin(), files.opened.end(), options.sortFileName), 0);
}

TEST_F(IndexBuild, CreateErrorOffersRetryAndDefault) {
  recorded.install(errors);
  files.target = "t.ntx";
  files.failOpens = 1;
  recorded.answer = [](RunError&) -> Value { return true; };  // Retry once: the second try succeeds
  ASSERT_TRUE(build(ascending(3)));
  ASSERT_EQ(recorded.raised.size(), 1u);
  const RunError& e = recorded.raised[0];
  EXPECT_EQ(e.subSystem, "DBFNTX");
  EXPECT_EQ(e.genCode, 20u);
  EXPECT_EQ(e.description, "Create error");
  EXPECT_EQ(e.subCode, 1006u);
  EXPECT_EQ(e.fileName, name());
  EXPECT_EQ(e.osCode, 5u);
  EXPECT_TRUE(e.canRetry && e.canDefault);

  // The first build used up its single failure, so another is set for the second one.
  files.failOpens = 1;
  recorded.answer = [](RunError&) -> Value { return false; };  // Default abandons the index
  EXPECT_FALSE(build(ascending(3)));
}

TEST_F(IndexBuild, BuildErrorsNameTheirFile) {
  struct Case {
    std::string target;
    bool failOpen;
    unsigned genCode;
    unsigned subCode;
    std::string fileName;
  };
  const std::vector<Case> cases = {
      {"t.ntx", false, 24, 1011, name()},
      {"runs.tmp", true, 20, 1060, dir.file("runs.tmp")},
      {"runs.tmp", false, 24, 1061, dir.file("runs.tmp")},
  };
  for (const Case& c : cases) {
    FaultyFileSystem faulty;
    faulty.target = c.target;
    // The huge count keeps the open failing however often it is tried, where the write cases let
    // the open succeed and fail at the first write.
    faulty.failOpens = c.failOpen ? 1 << 30 : 0;
    faulty.writesBeforeFailure = c.failOpen ? -1 : 0;
    faulty.writeErrno = EACCES;
    ErrorChannel channel;
    RecordingHandler seen(channel);
    seen.answer = [&channel](RunError&) -> Value {
      // Ends the run, so the build must give up without raising a second error. Each case has a
      // channel of its own, which keeps this end from reaching the next one.
      channel.requestEnd(1);
      return false;
    };
    IndexDescription d{name(), "-nciting", {}, kTenDigits};
    const auto keys = scatteredKeys(300, 5);
    // An area of 64 bytes cannot hold even seven keys, so the 300 records are sure to need the
    // sort file.
    IndexBuildOptions options{64, dir.file("runs.tmp")};
    auto index = createIndexFile(channel, faulty, d, 300, [&](const KeySink& sink) {
      for (std::uint32_t r = 1; r <= keys.size(); ++r) {
        if (!sink(r, keys[r - 1])) return false;
      }
      return true;
    }, options);
    EXPECT_FALSE(index) << c.subCode;
    ASSERT_EQ(seen.raised.size(), 1u) << c.subCode;
    EXPECT_EQ(seen.raised[0].genCode, c.genCode);
    EXPECT_EQ(seen.raised[0].subCode, c.subCode);
    EXPECT_EQ(seen.raised[0].fileName, c.fileName);
    EXPECT_FALSE(std::filesystem::exists(dir.file("runs.tmp"))) << c.subCode;
  }
}

TEST_F(IndexBuild, AnIndexRemovedWhileBuiltIsAWriteError) {
  // The file goes while its keys are collected: once built, the write error
  // names it with the code of a missing file; Default keeps the index open
  // for the run and names the file at its end.
  recorded.install(errors);
  IndexDescription d{name(), "-nciting", {}, kTenDigits};
  auto index = createIndexFile(errors, files, d, 3, [&](const KeySink& sink) {
    // On POSIX the open handle still works after its name is gone, so the writes themselves
    // succeed and the loss shows only when the name is looked for.
    std::filesystem::remove(name());
    for (std::uint32_t r = 1; r <= 3; ++r) {
      if (!sink(r, NumValue::int32(static_cast<std::int32_t>(r)))) return false;
    }
    return true;
  });
  EXPECT_TRUE(index);
  ASSERT_EQ(recorded.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(recorded.raised[0]), "Error DBFNTX/1011  Write error: " + name());
  EXPECT_EQ(recorded.raised[0].osCode, 2u);
  EXPECT_EQ(errors.filesLost(), std::vector<std::string>{name()});
}

}  // namespace
}  // namespace zephranol
