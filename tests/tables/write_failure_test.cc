// Writes that fail are reported with the file name and the system's code;
// nothing is taken for written silently.
#include <cerrno>

#include "table_test_support.h"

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
  ASSERT_TRUE(slots.createTable(path("t"), {field("A", 'N', 5)}, true));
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
  EXPECT_FALSE(slots.createTable(path("t"), {field("A", 'N', 5)}, true));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].genCode, 24u);
  EXPECT_EQ(slots.currentTable(), nullptr);
}

TEST_F(WriteFailure, ChangeInPlaceThatCannotBeWrittenIsReported) {
  ASSERT_TRUE(slots.createTable(path("t"), {field("A", 'N', 5)}, true));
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
  ASSERT_TRUE(slots.createTable(path("t"), {field("A", 'N', 5)}, true));
  slots.appendBlank();
  slots.putField(1, integer(7));
  errors.requestEnd(0);
  files.writesBeforeFailure = files.writesSeen;
  slots.closeAllTables();
  ASSERT_FALSE(handler.raised.empty());
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBFNTX/1011  Write error: " + path("t.dbf"));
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
