// RecordCache on its own, over a file in memory whose writes are logged and
// can be made to fail: records changed out of order within one block all
// reach the file in one write, and after a failed write the cache knows
// exactly which records the file does not hold.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/memory_file_system.h"
#include "tables/record_cache.h"

namespace zephranol {
namespace {

constexpr std::uint32_t kHeader = 4;
constexpr std::uint32_t kRecord = 3;

// Record n's bytes: a tag and the number in two digits.
std::string record(char tag, std::uint32_t n) {
  return {tag, static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// A file in memory of a header and `count` records "aNN" (NN the record
// number), whose writes are logged and fail while `failWrites` is set,
// writing nothing.
class LoggedFile final : public FileHandle {
 public:
  explicit LoggedFile(std::uint32_t count) : bytes("HHHH") {
    for (std::uint32_t n = 1; n <= count; ++n) bytes += record('a', n);
  }
  LoggedFile(const LoggedFile&) = delete;
  LoggedFile& operator=(const LoggedFile&) = delete;

  struct Write {
    std::uint64_t offset;
    std::size_t size;
  };
  std::string bytes;
  bool failWrites = false;
  std::vector<Write> writes;

  IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) override {
    return view_.readAt(offset, data, size);
  }
  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
    writes.push_back({offset, size});
    if (failWrites) return {ENOSPC, 0};
    return view_.writeAt(offset, data, size);
  }
  IoStatus append(const void* data, std::size_t size) override {
    return writeAt(bytes.size(), data, size);
  }
  IoStatus fileSize(std::uint64_t& size) override { return view_.fileSize(size); }
  IoStatus truncate(std::uint64_t size) override { return view_.truncate(size); }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  testsupport::MemoryFile view_{bytes};
};

// Record n's bytes as the file holds them.
std::string onFile(const LoggedFile& file, std::uint32_t n) {
  return file.bytes.substr(kHeader + std::size_t(n - 1) * kRecord, kRecord);
}


TEST(RecordCacheOrder, RecordsChangedOutOfOrderInABlockAllReachTheFile) {
  // Each order stores records of one loaded block; the write back must span
  // from the lowest to the highest changed record, whichever came first.
  const std::vector<std::vector<std::uint32_t>> orders = {
      {7, 3}, {7, 3, 5}, {9, 2, 5, 1}, {4, 4, 2}, {2, 9, 1, 10}};
  for (const std::vector<std::uint32_t>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    LoggedFile file(10);
    RecordCache cache(file, kHeader, kRecord);
    char out[kRecord];
    ASSERT_TRUE(cache.read(6, 10, out).ok());
    std::uint32_t lowest = order[0];
    std::uint32_t highest = order[0];
    for (std::uint32_t n : order) {
      ASSERT_TRUE(cache.store(n, record('b', n).data()).ok());
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
    }
    ASSERT_TRUE(file.writes.empty()) << "stores wait for the write back";
    ASSERT_TRUE(cache.flush().ok());
    for (std::uint32_t n = 1; n <= 10; ++n) {
      const bool stored = std::find(order.begin(), order.end(), n) != order.end();
      EXPECT_EQ(onFile(file, n), record(stored ? 'b' : 'a', n)) << "record " << n;
    }
    // One write from the lowest changed record to the highest.
    ASSERT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(file.writes[0].offset, kHeader + (lowest - 1) * kRecord);
    EXPECT_EQ(file.writes[0].size, (highest - lowest + 1) * kRecord);
  }
}

TEST(RecordCacheOrder, AppendsAfterAStoreBelowThemAreWrittenTogether) {
  LoggedFile file(3);
  RecordCache cache(file, kHeader, kRecord);
  char out[kRecord];
  ASSERT_TRUE(cache.read(3, 3, out).ok());
  ASSERT_TRUE(cache.store(4, record('c', 4).data()).ok());
  ASSERT_TRUE(cache.store(5, record('c', 5).data()).ok());
  ASSERT_TRUE(cache.store(1, record('c', 1).data()).ok());
  ASSERT_TRUE(cache.flush().ok());
  EXPECT_EQ(file.bytes, "HHHH" "c01" "a02" "a03" "c04" "c05");
}

// Records 3 to 5 stored as a run whose write fails.
struct FailedRun {
  LoggedFile file{2};
  RecordCache cache{file, kHeader, kRecord};
  FailedRun() {
    for (std::uint32_t n = 3; n <= 5; ++n) EXPECT_TRUE(cache.store(n, record('u', n).data()).ok());
    file.failWrites = true;
    EXPECT_EQ(cache.flush().err, ENOSPC);
    file.failWrites = false;
  }
};

TEST(RecordCacheFailedWrite, FirstUnwrittenAboveStopsAtTheLastRecordLost) {
  // The table asks from which record on its file is not to be trusted,
  // above the records it held whole: the answer is inside [3, 5] or none.
  FailedRun run;
  ASSERT_TRUE(run.cache.hasUnwritten());
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
      {0, 3}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {6, 0}, {100, 0}};
  for (const auto& [above, expected] : cases) {
    EXPECT_EQ(run.cache.firstUnwrittenAbove(above), expected) << "above " << above;
  }
}

TEST(RecordCacheFailedWrite, TheLowestOfSeveralFailedRunsIsAnswered) {
  FailedRun run;
  // A second failed run below the first, then one above it.
  run.file.failWrites = true;
  EXPECT_EQ(run.cache.store(1, record('v', 1).data()).err, 0);
  EXPECT_EQ(run.cache.flush().err, ENOSPC);
  EXPECT_EQ(run.cache.store(8, record('v', 8).data()).err, 0);
  EXPECT_EQ(run.cache.flush().err, ENOSPC);
  run.file.failWrites = false;
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
      {0, 1}, {1, 3}, {4, 5}, {5, 8}, {7, 8}, {8, 0}};
  for (const auto& [above, expected] : cases) {
    EXPECT_EQ(run.cache.firstUnwrittenAbove(above), expected) << "above " << above;
  }
}

TEST(RecordCacheFailedWrite, UnwrittenBytesAreReadBackAndWrittenOnRetry) {
  FailedRun run;
  EXPECT_EQ(run.file.bytes.size(), kHeader + 2 * kRecord) << "nothing written";
  // Reading straight from the file sees the records the file lacks as they
  // were stored, not as the file has them.
  run.file.bytes += "zzzzzzzzz";  // what the file has where 3 to 5 should be
  char buffer[5 * kRecord];
  ASSERT_TRUE(run.cache.readDirect(1, 5, buffer).ok());
  EXPECT_EQ(std::string(buffer, sizeof buffer), "a01a02u03u04u05");
  ASSERT_TRUE(run.cache.retryUnwritten().ok());
  EXPECT_FALSE(run.cache.hasUnwritten());
  EXPECT_EQ(run.cache.firstUnwrittenAbove(0), 0u);
  EXPECT_EQ(run.file.bytes, "HHHH" "a01a02u03u04u05");
}

TEST(RecordCacheFailedWrite, ARetryThatFailsKeepsTheRecords) {
  FailedRun run;
  run.file.failWrites = true;
  EXPECT_EQ(run.cache.retryUnwritten().err, ENOSPC);
  EXPECT_EQ(run.cache.firstUnwrittenAbove(2), 3u);
  run.file.failWrites = false;
  EXPECT_TRUE(run.cache.retryUnwritten().ok());
  EXPECT_EQ(run.cache.firstUnwrittenAbove(2), 0u);
}

}  // namespace
}  // namespace zephranol
