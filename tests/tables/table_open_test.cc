// Opening tables: files that are not tables, missing or locked files, and
// the errors each gives, with the file left as it was.
#include <sys/stat.h>

#include "support/case_names.h"
#include "table_test_support.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// A valid one-field table (A N 5) with two records, as bytes.
std::string goodTable() {
  // Date and count stay zero, so tests that expect two records also show that the stored count is
  // not used. The descriptor starts at byte 32, which puts the field name at 32 and its type at 32
  // + 11 = 43, the offsets the corrupted cases change.
  std::string h(32, '\0');
  h[0] = 0x03;
  h[8] = 66;
  h[10] = 6;
  std::string d(32, '\0');
  d[0] = 'A';
  d[11] = 'N';
  d[16] = 5;
  return h + d + std::string("\x0D\x00", 2) + "    1" + std::string(" ") + "    2\x1A";
}

// One unusable file and the error it must give. The message stops before the path, which the test
// appends; retry is the expected canRetry.
struct BadInput {
  const char* what;
  std::string bytes;
  const char* message;  // after "Error DBFNTX/"
  bool retry;
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.what; }

// Works on its own copy, so each case starts from an intact table. The offset must lie inside the
// string.
std::string withByte(std::string s, std::size_t at, char value) {
  s[at] = value;
  return s;
}

using TableOpen = TableFixture;

// TableFixture already brings in the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class BadTableFile : public TableFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadTableFile, GivesItsErrorAndLeavesTheFileAlone) {
  const BadInput& c = GetParam();
  writeBytes(path("bad.dbf"), c.bytes);
  EXPECT_FALSE(slots.openTable(path("bad")));
  // Has to be an ASSERT, because the next line indexes the first error.
  ASSERT_EQ(handler.raised.size(), 1u) << c.what;
  const RunError& e = handler.raised[0];
  EXPECT_EQ(formatErrorMessage(e), std::string("Error DBFNTX/") + c.message + path("bad.dbf"))
      << c.what;
  EXPECT_EQ(e.canRetry, c.retry) << c.what;
  EXPECT_TRUE(e.canDefault) << c.what;
  EXPECT_EQ(slots.currentTable(), nullptr);
  EXPECT_EQ(readBytes(path("bad.dbf")), c.bytes) << c.what;
}

// Fewer than 32 bytes is a read error, while a whole header followed by a cut descriptor (50 of
// the 64 bytes needed) is corruption. A bad name or type inside a complete descriptor is the one
// kind that offers no retry.
INSTANTIATE_TEST_SUITE_P(
    Files, BadTableFile,
    ::testing::Values(
        BadInput{"version byte", withByte(goodTable(), 0, 0x02), "1012  Corruption detected: ", true},
        BadInput{"short header", goodTable().substr(0, 20), "1010  Read error: ", true},
        BadInput{"empty file", "", "1010  Read error: ", true},
        BadInput{"descriptors cut short", goodTable().substr(0, 50), "1012  Corruption detected: ",
                 true},
        BadInput{"empty field name", withByte(goodTable(), 32, ' '), "1012  Corruption detected: ",
                 false},
        BadInput{"unknown type", withByte(goodTable(), 43, 'X'), "1012  Corruption detected: ",
                 false},
        BadInput{"lower-case type", withByte(goodTable(), 43, 'n'), "1012  Corruption detected: ",
                 false},
        BadInput{"not a table", "Just some text, and rather more of it than a header holds.\r\n",
                 "1012  Corruption detected: ", true}),
    [](const auto& info) { return testsupport::wordsName(info.param.what); });

TEST_F(TableOpen, HeaderLengthBeyondTheFileOpensEmpty) {
  // A stored header length far past the end: every descriptor slot that
  // fits is read, and no record lies beyond it.
  std::string bytes = goodTable();
  bytes[8] = 98;
  bytes[9] = 0;
  // 98 is 32 + 2 * 32 + 2, room for two descriptors. The second slot begins at byte 64, where the
  // 0x0D already stands, and one field is expected.
  bytes.resize(98 + 3, ' ');
  bytes[66] = 0x0D;
  writeBytes(path("odd.dbf"), bytes);
  ASSERT_TRUE(slots.openTable(path("odd")));
  EXPECT_EQ(slots.fieldCount(), 1);
  // Three bytes follow the header, less than one six-byte record, so the count rounds down to 0.
  EXPECT_EQ(slots.lastRecord(), 0u);
  slots.closeTable();
  EXPECT_EQ(readBytes(path("odd.dbf")), bytes);
}

TEST_F(TableOpen, MissingFileGivesOpenErrorWithCode2) {
  EXPECT_FALSE(slots.openTable(path("Matr7")));
  ASSERT_EQ(handler.raised.size(), 1u);
  const RunError& e = handler.raised[0];
  EXPECT_EQ(formatErrorMessage(e), "Error DBFNTX/1001  Open error: " + path("Matr7.dbf"));
  EXPECT_EQ(e.osCode, 2u);
  EXPECT_TRUE(e.canRetry && e.canDefault);
  // After a failed open no table is selected, and the queries still answer: at the end, with an
  // empty field name.
  EXPECT_TRUE(slots.atEnd());
  EXPECT_EQ(slots.fieldName(1), "");
}

TEST_F(TableOpen, PathThroughAFileGivesCode3) {
  // A plain file used as a directory makes the system report a bad path, which must stay distinct
  // from the code 2 of a missing file.
  writeBytes(path("plain"), "x");
  EXPECT_FALSE(slots.openTable(path("plain/t")));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].osCode, 3u);
}

TEST_F(TableOpen, UnreadableFileGivesCode5) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
  writeBytes(path("locked.dbf"), goodTable());
  // Mode 0 refuses reading too, so the read-only fallback cannot rescue this open.
  chmod(path("locked.dbf").c_str(), 0);
  EXPECT_FALSE(slots.openTable(path("locked")));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].osCode, 5u);
}

TEST_F(TableOpen, RetryOpensAgain) {
  // Creates the missing file before answering true, which means Retry, so the second attempt
  // succeeds and just one error is recorded.
  handler.answer = [&](RunError& e) -> Value {
    writeBytes(path("late.dbf"), goodTable());
    return e.canRetry;
  };
  EXPECT_TRUE(slots.openTable(path("late")));
  EXPECT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(slots.lastRecord(), 2u);
}

TEST_F(TableOpen, TableHeldOpenElsewhereGivesCode32AndDefaultsSilently) {
  writeBytes(path("held.dbf"), goodTable());
  ErrorChannel otherErrors;
  // A second set of slots with its own error channel, so handler.raised counts just the errors of
  // the set under test.
  TableSlots other(otherErrors, posixFileSystem());
  ASSERT_TRUE(other.openTable(path("held")));

  EXPECT_FALSE(slots.openTable(path("held")));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].osCode, 32u);
  EXPECT_TRUE(silentAnswer(handler.raised[0]).has_value());

  other.closeTable();
  EXPECT_TRUE(slots.openTable(path("held")));
}

TEST_F(TableOpen, TableThatMayOnlyBeReadOpensReadOnlyAndHeld) {
  // The open for writing refused (another owner's file, a read-only mount):
  // the table is read all the same, refuses every change, stays held
  // against other openers, and closes with its bytes unchanged.
  const std::string bytes = goodTable();
  for (int refusal : {EACCES, EPERM, EROFS}) {
    writeBytes(path("ro.dbf"), bytes);
    FaultyFileSystem files;
    // One open is refused, the one for writing; the next attempt, for reading, goes through.
    files.failOpens = 1;
    files.openErrno = refusal;
    // Shares the fixture's error channel, so its errors would show up in handler.raised as well.
    TableSlots readOnly(errors, files);
    ASSERT_TRUE(readOnly.openTable(path("ro"))) << refusal;
    EXPECT_TRUE(handler.raised.empty());
    EXPECT_EQ(readOnly.lastRecord(), 2u);
    readOnly.goTop();

    // The read-only table must hold its file as firmly as a writable one: an ordinary open gets
    // code 32.
    EXPECT_FALSE(slots.openTable(path("ro")));
    ASSERT_EQ(handler.raised.size(), 1u);
    EXPECT_EQ(handler.raised[0].osCode, 32u);
    // Emptied so that the checks of the next pass count from zero.
    handler.raised.clear();

    readOnly.closeTable();
    EXPECT_TRUE(handler.raised.empty());
    EXPECT_EQ(readBytes(path("ro.dbf")), bytes);
  }
  // Any other failure is the open error it was.
  FaultyFileSystem files;
  files.failOpens = 1;
  files.openErrno = EMFILE;
  TableSlots failing(errors, files);
  // Just one open was set to fail, so a second attempt would have worked. The failure shows that
  // EMFILE does not lead to the read-only fallback.
  EXPECT_FALSE(failing.openTable(path("ro")));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].osCode, 4u);
  handler.raised.clear();
  // A change to a table opened read-only offers only Quit.
  files.failOpens = 1;
  // The refusal is armed again because the failed open above used it up. The same slots object is
  // reused, so a failed open must leave it usable.
  files.openErrno = EROFS;
  ASSERT_TRUE(failing.openTable(path("ro")));
  failing.goTop();
  failing.putField(1, integer(7));
  ASSERT_EQ(handler.raised.size(), 1u);
  // The message carries no path, unlike the open errors.
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBFNTX/1025  Write not allowed");
  failing.closeTable();
  EXPECT_EQ(readBytes(path("ro.dbf")), bytes);
}

}  // namespace
}  // namespace zephranol
