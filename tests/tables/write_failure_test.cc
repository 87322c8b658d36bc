// Writes that fail are reported with the file name and the system's code;
// nothing is taken for written silently.
#include <cerrno>
#include <cstdio>

#include "table_test_support.h"
#include "tables/record_cache.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

class WriteFailure : public ::testing::Test {
 protected:
  WriteFailure() : handler(errors), slots(errors, files) {}
  std::string path(const std::string& name) const { return dir.file(name); }

  ScratchDir dir;
  FaultyFileSystem files;
  ErrorChannel errors;
  RecordingHandler handler;
  TableSlots slots;
};

TEST_F(WriteFailure, AppendedRecordsThatCannotBeWrittenAreReported) {
  ASSERT_TRUE(slots.createTable(path("t"), {field("A", 'N', 5)}, AfterCreate::KeepOpen));
  files.writesBeforeFailure = files.writesSeen;
  for (int i = 0; i < 100; ++i) {
    slots.appendBlank();
    slots.putField(1, integer(i));
  }
  slots.closeTable();
  ASSERT_FALSE(handler.raised.empty());
  const RunError& e = handler.raised[0];
  EXPECT_EQ(formatErrorMessage(e), "Error DBFNTX/1011  Write error: " + path("t.dbf"));
  EXPECT_EQ(e.osCode, static_cast<unsigned>(ENOSPC));
  EXPECT_FALSE(e.canRetry || e.canDefault);
}

TEST_F(WriteFailure, HeaderThatCannotBeWrittenLeavesNoTable) {
  files.writesBeforeFailure = 0;
  EXPECT_FALSE(slots.createTable(path("t"), {field("A", 'N', 5)}, AfterCreate::KeepOpen));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].genCode, 24u);
  EXPECT_EQ(slots.currentTable(), nullptr);
}

TEST_F(WriteFailure, ChangeInPlaceThatCannotBeWrittenIsReported) {
  ASSERT_TRUE(slots.createTable(path("t"), {field("A", 'N', 5)}, AfterCreate::KeepOpen));
  slots.appendBlank();
  slots.closeTable();
  ASSERT_TRUE(slots.openTable(path("t")));
  files.writesBeforeFailure = files.writesSeen;
  slots.putField(1, integer(3));
  slots.goTo(1);
  slots.closeTable();
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].subCode, 1011u);
}

TEST_F(WriteFailure, RecordsLostWhileTheRunEndsAreStillReported) {
  // Closing after Quit or a cancel: the cached records and the header cannot
  // be written, and the run must not end as if they had been.
  ASSERT_TRUE(slots.createTable(path("t"), {field("A", 'N', 5)}, AfterCreate::KeepOpen));
  slots.appendBlank();
  slots.putField(1, integer(7));
  errors.requestEnd(0);
  files.writesBeforeFailure = files.writesSeen;
  slots.closeAllTables();
  ASSERT_FALSE(handler.raised.empty());
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBFNTX/1011  Write error: " + path("t.dbf"));
}

TEST_F(WriteFailure, ClosedTableCountsOnlyRecordsOnDiskWhole) {
  // A run of appended records fills the disk part way through a block; the
  // error is answered with Quit, with or without room made meanwhile. The
  // table is then closed as the run ends: its header must never count a
  // record whose bytes are not in the file (a hole of NUL bytes).
  const std::uint32_t perBlock = RecordCache::kBlockBytes / 6;
  const std::uint32_t appended = perBlock + 50;
  const std::uint32_t headerLength = 66;
  struct Case {
    const char* what;
    bool roomMade;
    std::uint32_t count;
  };
  const std::vector<Case> cases = {
      {"room made while the error shows: every record written", true, appended},
      {"still full: the count stops before the records lost", false, perBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFileSystem faulty;
    faulty.syncs = false;
    faulty.target = "t.dbf";
    ErrorChannel channel;
    RecordingHandler recorder(channel);
    TableSlots tables(channel, faulty);
    ASSERT_TRUE(tables.createTable(path("t"), {field("A", 'N', 5)}, AfterCreate::KeepOpen));
    faulty.sizeLimit = headerLength + 6 * std::int64_t(perBlock + 20) + 3;
    recorder.answer = [&](RunError&) -> Value {
      if (c.roomMade) faulty.sizeLimit = -1;
      channel.requestEnd(1);
      return false;
    };
    for (std::uint32_t i = 1; i <= appended && !channel.endRequested(); ++i) {
      tables.appendBlank();
      tables.putField(1, integer(static_cast<int>(i % 1000)));
    }
    tables.closeAllTables();
    ASSERT_EQ(recorder.raised.size(), 1u);
    EXPECT_EQ(formatErrorMessage(recorder.raised[0]),
              "Error DBFNTX/1011  Write error: " + path("t.dbf"));

    const std::string bytes = readBytes(path("t.dbf"));
    const std::uint32_t count = static_cast<std::uint8_t>(bytes[4]) |
                                static_cast<std::uint8_t>(bytes[5]) << 8 |
                                static_cast<std::uint8_t>(bytes[6]) << 16;
    EXPECT_EQ(count, c.count);
    ASSERT_EQ(bytes.size(), headerLength + 6 * std::size_t(count) + 1);
    for (std::uint32_t n = 1; n <= count; ++n) {
      char expected[7];
      std::snprintf(expected, sizeof expected, " %5u", n % 1000);
      ASSERT_EQ(bytes.substr(headerLength + 6 * std::size_t(n - 1), 6), expected) << n;
    }
  }
}

TEST_F(WriteFailure, TraceShowsTheLibraryOperation) {
  std::vector<std::string> trace;
  handler.answer = [&](RunError&) -> Value {
    for (const TraceFrame& f : errors.trace().frames()) trace.push_back(f.name);
    return false;
  };
  EXPECT_FALSE(slots.openTable(path("absent")));
  EXPECT_EQ(trace, std::vector<std::string>{"OPENTABLE"});
  EXPECT_TRUE(errors.trace().frames().empty());
}

}  // namespace
}  // namespace zephranol
