// Deleting, packing, copying and erasing.
#include "table_test_support.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// Exercises deletion, packing, copying, erasing and closing on small tables of one-letter records,
// checking both the record position and the bytes on disk. Each record takes two bytes, flag and
// letter, from offset 66 on, so the letters abc are stored as " a b c" plus the end marker. Tests
// fill a table through the slots, change it, then read the file or walk the records again. The
// last ones remove or rename files behind the slots to see what erasing and closing report.
class TableRecords : public TableFixture {
 protected:
  // Leaves the new table open in the current slot, standing on the last letter. The append must
  // come first, since putField writes to the current record.
  void makeLetters(const std::string& name, const std::string& letters) {
    createTable(name, {field("L", 'C', 1)});
    for (char c : letters) {
      slots.appendBlank();
      slots.putField(1, text(std::string(1, c)));
    }
  }
  std::string lettersInTable() {
    std::string s;
    slots.forEachRecord([&] { s += textOf(slots.getField(1)); });
    return s;
  }
};

TEST_F(TableRecords, PackClosesUpKeptRecordsInOrder) {
  makeLetters("t", "abcde");
  for (long long n : {2LL, 4LL}) {
    slots.goTo(n);
    slots.deleteRecord();
  }
  slots.pack();
  EXPECT_EQ(slots.lastRecord(), 3u);
  EXPECT_EQ(slots.recordNumber(), 1u);
  EXPECT_EQ(lettersInTable(), "ace");
  // Read while the table is still open: pack itself must bring records, count and end marker up to
  // date on disk.
  const std::string bytes = readBytes(path("t.dbf"));
  EXPECT_EQ(bytes.substr(66), " a c e\x1A");
  EXPECT_EQ(bytes[4], 3);
}

TEST_F(TableRecords, PackToNothingThenAppendAddsRecordOne) {
  makeLetters("t", "abc");
  slots.forEachRecord([&] { slots.deleteRecord(); });
  slots.pack();
  EXPECT_TRUE(slots.atEnd());
  EXPECT_EQ(slots.lastRecord(), 0u);
  EXPECT_EQ(readBytes(path("t.dbf")).size(), 67u);  // header, descriptor, 0x0D 0x00, 0x1A
  EXPECT_EQ(readBytes(path("t.dbf")).back(), '\x1A');
  // The new record has to overwrite the lone end marker at offset 66, and closing puts a fresh one
  // behind it.
  slots.appendBlank();
  EXPECT_EQ(slots.recordNumber(), 1u);
  slots.putField(1, text("z"));
  slots.closeTable();
  EXPECT_EQ(readBytes(path("t.dbf")).substr(66), " z\x1A");
}

TEST_F(TableRecords, PackWithNothingDeletedLeavesTheFileAlone) {
  makeLetters("t", "ab");
  // Closing first completes the file, so the saved bytes are a fair base for the comparison.
  slots.closeTable();
  const std::string before = readBytes(path("t.dbf"));
  ASSERT_TRUE(slots.openTable(path("t")));
  slots.pack();
  slots.closeTable();
  EXPECT_EQ(readBytes(path("t.dbf")), before);
}

TEST_F(TableRecords, CopyKeepsDeletionFlagsAndBytes) {
  makeLetters("source", "xyz");
  slots.goTo(2);
  slots.deleteRecord();
  slots.selectSlot(2);
  slots.selectSlot(1);
  slots.copyTableTo(path("copy"));
  // Copying must return to the slot it started from and leaves the source at its end.
  EXPECT_EQ(slots.currentSlot(), 1);
  EXPECT_TRUE(slots.atEnd());
  slots.closeTable();
  const std::string source = readBytes(path("source.dbf"));
  const std::string copy = readBytes(path("copy.dbf"));
  EXPECT_EQ(copy.substr(32), source.substr(32));
  // The asterisk is the deletion flag of y: a deleted record is copied, not dropped.
  EXPECT_EQ(copy.substr(66), " x*y z\x1A");
  // Bytes 4 to 11 hold the count, header length and record length. The version and date bytes
  // before them are not compared.
  EXPECT_EQ(copy.substr(4, 8), source.substr(4, 8));
}

TEST_F(TableRecords, EraseIgnoresMissingFiles) {
  writeBytes(path("gone.txt"), "x");
  EXPECT_EQ(slots.eraseFile(path("gone.txt")), 0);
  EXPECT_FALSE(std::filesystem::exists(path("gone.txt")));
  // A missing file is reported by the return value alone; no error is raised.
  EXPECT_EQ(slots.eraseFile(path("gone.txt")), -1);
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(TableRecords, EraseLeavesAFileThatAnotherOpenerHolds) {
  writeBytes(path("held.dbf"), "x");
  int err = 0;
  auto holder = posixFileSystem().open(path("held.dbf"), OpenMode::ExclusiveReadWrite, err);
  ASSERT_TRUE(holder);
  EXPECT_EQ(slots.eraseFile(path("held.dbf")), -1);
  EXPECT_TRUE(std::filesystem::exists(path("held.dbf")));
  // The holder's close releases the file, after which the same erase succeeds.
  holder->close();
  EXPECT_EQ(slots.eraseFile(path("held.dbf")), 0);
  EXPECT_FALSE(std::filesystem::exists(path("held.dbf")));
}

TEST_F(TableRecords, EraseDoesNothingOnceTheRunIsEnding) {
  writeBytes(path("arcvals2.txt"), "last run");
  // From here on eraseFile must leave files in place, so the results of the last run survive.
  errors.requestEnd(0);
  slots.eraseFile(path("arcvals2.txt"));
  EXPECT_TRUE(std::filesystem::exists(path("arcvals2.txt")));
}

TEST_F(TableRecords, ATableNoLongerUnderItsNameIsAWriteErrorWhenClosed) {
  // Removed while written: closing raises the write error with the code of
  // a missing file, Default gives the table up and it is named at the end.
  // A table only read is not looked for; one put back is found on Retry.
  makeLetters("t", "ab");
  // The open table keeps its handle; just the name disappears, so the loss is noticed at closing.
  std::filesystem::remove(path("t.dbf"));
  slots.closeTable();
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]),
            "Error DBFNTX/1011  Write error: " + path("t.dbf"));
  EXPECT_EQ(handler.raised[0].osCode, 2u);
  EXPECT_TRUE(handler.raised[0].canRetry && handler.raised[0].canDefault);
  EXPECT_EQ(errors.filesLost(), std::vector<std::string>{path("t.dbf")});

  handler.raised.clear();
  makeLetters("u", "ab");
  // Closed and reopened so that nothing is pending: the table counts as only read when its name
  // vanishes.
  slots.closeTable();
  ASSERT_TRUE(slots.openTable(path("u")));
  std::filesystem::rename(path("u.dbf"), path("u.aside"));
  slots.closeTable();
  EXPECT_TRUE(handler.raised.empty());

  std::filesystem::rename(path("u.aside"), path("u.dbf"));
  makeLetters("v", "ab");
  std::filesystem::rename(path("v.dbf"), path("v.aside"));
  // Puts the file back before answering Retry, so the second look finds it.
  handler.answer = [&](RunError& e) -> Value {
    std::filesystem::rename(path("v.aside"), path("v.dbf"));
    return e.canRetry;
  };
  slots.closeTable();
  EXPECT_EQ(handler.raised.size(), 1u);
  // Still the one entry from the first table; a successful Retry adds none.
  EXPECT_EQ(errors.filesLost().size(), 1u);
  ASSERT_TRUE(slots.openTable(path("v")));
  EXPECT_EQ(lettersInTable(), "ab");
}

}  // namespace
}  // namespace zephranol
