// The record cursor: end position, moves, lazy reads and writes, slots.
#include "table_test_support.h"
#include "tables/field_codec.h"
#include "tables/table.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// Moves the record cursor through small tables and checks what it reads, writes and reports. A
// move picks a record in the current slot and field access works on that record; changes have
// reached the file once the table is closed, so several tests close it and then inspect the bytes
// or open it again. Slots are picked by number, letter or name. An operation that needs a table
// but finds the slot empty goes to the error handler, whose answer decides how the run goes on.
class TableCursor : public TableFixture {
 protected:
  // A table of `count` records: NAME "r<n>", VALUE n.
  void makeNumbered(const std::string& name, int count) {
    // A record takes 1 + 4 + 5 = 10 bytes with its deletion flag, and the header 32 + 2 * 32 + 2 =
    // 98; the size checks below build on these numbers.
    createTable(name, {field("NAME", 'C', 4), field("VALUE", 'N', 5)});
    for (int i = 1; i <= count; ++i) {
      slots.appendBlank();
      std::string key = "r";
      key += std::to_string(i);
      slots.putField(1, text(key));
      slots.putField(2, integer(i));
    }
  }
};

TEST_F(TableCursor, NewTableStandsAtEnd) {
  createTable("t", {field("A", 'C', 2)});
  EXPECT_TRUE(slots.atEnd());
  // The end position is numbered one past the last record, which is 1 in an empty table.
  EXPECT_EQ(slots.recordNumber(), 1u);
  EXPECT_EQ(slots.lastRecord(), 0u);
}

TEST_F(TableCursor, JumpsOutsideTheTableReachTheBlankEndRecord) {
  makeNumbered("t", 3);
  // Zero, a number past the end and a negative number all lead to the same place, record 3 + 1 =
  // 4.
  for (long long n : {0LL, 8LL, -1LL}) {
    slots.goTo(n);
    EXPECT_TRUE(slots.atEnd());
    EXPECT_EQ(slots.recordNumber(), 4u);
    EXPECT_EQ(textOf(slots.getField(1)), "    ");
    EXPECT_EQ(numberOf(slots.getField(2)), 0);
    // A write at the end position is dropped without an error; the file size at the end of the
    // test shows that no record was added.
    slots.putField(2, integer(99));
    EXPECT_FALSE(slots.isDeleted());
  }
  EXPECT_TRUE(handler.raised.empty());
  slots.closeTable();
  EXPECT_EQ(readBytes(path("t.dbf")).size(), 98u + 3 * 10 + 1);
}

TEST_F(TableCursor, SkipPastLastStaysAtEnd) {
  makeNumbered("t", 2);
  slots.goTo(2);
  slots.skip(1);
  EXPECT_TRUE(slots.atEnd());
  EXPECT_EQ(slots.recordNumber(), 3u);
  slots.skip(1);
  EXPECT_EQ(slots.recordNumber(), 3u);
}

TEST_F(TableCursor, ChangedRecordIsWrittenWhenTheCursorLeaves) {
  makeNumbered("t", 3);
  slots.goTo(2);
  slots.putField(2, integer(20));
  // Leaving record 2 and coming back tests the value as stored, not just the field buffer. Opening
  // the file again below shows that it also reached the disk.
  slots.goTo(1);
  slots.goTo(2);
  EXPECT_EQ(numberOf(slots.getField(2)), 20);
  slots.closeTable();
  ASSERT_TRUE(slots.openTable(path("t")));
  slots.goTo(2);
  EXPECT_EQ(numberOf(slots.getField(2)), 20);
  EXPECT_EQ(textOf(slots.getField(1)), "r2  ");
}

// The block pipelines decode and encode records on other threads: the bytes
// of the record read, and a field's bytes put, must be what getField and
// putField read and write.
TEST_F(TableCursor, RecordBytesDecodeAndFieldBytesWriteAsTheFieldOperations) {
  makeNumbered("t", 3);
  slots.goTo(2);
  // goTo only sets the position. The record is read at the first field access, so there are no
  // bytes to hand out until getField has run.
  EXPECT_EQ(slots.loadedRecord(), nullptr);  // not read yet
  const Value name = slots.getField(1);
  const char* record = slots.loadedRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(decodeField(slots.fields()[0], record), name);
  EXPECT_EQ(decodeField(slots.fields()[1], record), slots.getField(2));

  // Record 2 through putFieldBytes, record 3 through putField: same bytes.
  std::vector<char> image(slots.fields()[1].offset + slots.fields()[1].length, ' ');
  // encodeField writes at the field's offset within a whole record, so the image reaches up to the
  // end of field 2.
  ASSERT_EQ(encodeField(slots.fields()[1], integer(-42), image.data()), EncodeResult::Written);
  // putFieldBytes wants the field's own bytes, so the pointer skips the 5 bytes before it:
  // deletion flag and NAME.
  slots.putFieldBytes(2, image.data() + slots.fields()[1].offset);
  slots.goTo(3);
  slots.putField(2, integer(-42));
  slots.closeTable();
  const std::string bytes = readBytes(path("t.dbf"));
  const std::size_t header = 98, length = 10;
  // Record 2 starts one record length after the header, and VALUE 5 bytes further on.
  EXPECT_EQ(bytes.substr(header + length + 5, 5), "  -42");
  EXPECT_EQ(bytes.substr(header + length + 5, 5), bytes.substr(header + 2 * length + 5, 5));
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(TableCursor, FieldNamesAndLookup) {
  createTable("t", {field("VALUE", 'N', 5), field("LINE", 'C', 3)});
  EXPECT_EQ(slots.fieldCount(), 2);
  EXPECT_EQ(slots.fieldName(1), "VALUE");
  // Field numbers start at 1; a number outside the range gives an empty name, not an error.
  EXPECT_EQ(slots.fieldName(0), "");
  EXPECT_EQ(slots.fieldName(3), "");
  // Lookup ignores case and the blanks around the name, and 0 means not found.
  EXPECT_EQ(slots.fieldIndex("  value  "), 1);
  EXPECT_EQ(slots.fieldIndex("line"), 2);
  EXPECT_EQ(slots.fieldIndex("other"), 0);
}

TEST_F(TableCursor, DataWidthErrorLeavesAsterisksAndGoesOnWithDefault) {
  createTable("iij", {field("MATR2", 'N', 19, 8)});
  slots.appendBlank();
  // Infinity has no digits to write, so it cannot fit a field of whatever width.
  slots.putField(1, NumValue::dbl(std::numeric_limits<double>::infinity(), 10, 2));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBFNTX/1021  Data width error: MATR2");
  EXPECT_TRUE(handler.raised[0].canDefault);
  slots.closeTable();
  ASSERT_TRUE(slots.openTable(path("iij")));
  // The asterisks in the file read back as 0 with the field's 8 decimals.
  EXPECT_EQ(std::get<NumValue>(slots.getField(1)), NumValue::dbl(0, 10, 8));
  slots.closeTable();
  // With one field the header is 32 + 32 + 2 = 66 bytes; then come the blank deletion flag and 19
  // asterisks.
  EXPECT_EQ(readBytes(path("iij.dbf")).substr(66, 20), " " + std::string(19, '*'));
}

TEST_F(TableCursor, WrongKindLeavesFieldUnchanged) {
  makeNumbered("t", 1);
  slots.goTo(1);
  // Text is not converted, even when it looks like a number; the field keeps its 1.
  slots.putField(2, text("12"));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBFNTX/1020  Data type error: VALUE");
  EXPECT_EQ(numberOf(slots.getField(2)), 1);
}

TEST_F(TableCursor, SlotsSelectByNumberLetterAndName) {
  slots.selectSlot(3);
  makeNumbered("post", 1);
  slots.selectSlot("1");
  EXPECT_EQ(slots.currentSlot(), 1);
  slots.selectSlot("b");
  EXPECT_EQ(slots.currentSlot(), 2);
  slots.selectSlot("B ");
  EXPECT_EQ(slots.currentSlot(), 2);
  slots.selectSlot("Post");
  EXPECT_EQ(slots.currentSlot(), 3);
  // "m" stands for the lowest slot without a table. Slots 1 and 2 are empty here, so it leads to
  // 1.
  slots.selectSlot("m");
  EXPECT_EQ(slots.currentSlot(), 1);
  slots.selectSlot(0);
  EXPECT_EQ(slots.currentSlot(), 1);
  EXPECT_TRUE(handler.raised.empty());

  // The error offers a retry, so the handler asks for the run's end to let selectSlot return. The
  // slot from before stays current.
  handler.answer = [&](RunError&) -> Value {
    errors.requestEnd(1);
    return false;
  };
  slots.selectSlot("nowhere");
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error BASE/1002  Alias does not exist: nowhere");
  EXPECT_TRUE(handler.raised[0].canRetry);
  EXPECT_EQ(slots.currentSlot(), 1);
}

TEST_F(TableCursor, EverySlotUpToTheLastHoldsATable) {
  // The last slot first, so that the slots below it have never been used.
  slots.selectSlot(TableSlots::kMaxSlot);
  makeNumbered("last", 2);
  EXPECT_EQ(slots.tableInSlot(TableSlots::kMaxSlot), slots.currentTable());
  slots.selectSlot("m");
  EXPECT_EQ(slots.currentSlot(), 1);
  makeNumbered("first", 1);

  struct Designation {
    std::string name;
    int slot;
  };
  // With slot 1 taken, "m" and "65535" both lead to the lowest free slot, 2, while 65534 is a slot
  // of its own. A single letter counts from A, so K is 11.
  for (const Designation& d : std::vector<Designation>{{"m", 2},
                                                       {"65535", 2},
                                                       {"65534", TableSlots::kMaxSlot},
                                                       {"Last", TableSlots::kMaxSlot},
                                                       {"first", 1},
                                                       {"K", 11}}) {
    EXPECT_EQ(slots.slotOfDesignation(d.name), d.slot) << d.name;
  }
  // The number past the last slot selects the lowest free one, but tableInSlot does not translate
  // it and finds nothing.
  slots.selectSlot(TableSlots::kMaxSlot + 1);
  EXPECT_EQ(slots.currentSlot(), 2);
  EXPECT_EQ(slots.currentTable(), nullptr);
  EXPECT_EQ(slots.tableInSlot(TableSlots::kMaxSlot + 1), nullptr);

  slots.selectSlot("last");
  slots.goTo(2);
  EXPECT_EQ(textOf(slots.getField(1)), "r2  ");
  slots.closeAllTables();
  // The highest slot must be closed too, even though the slots between it and the first were never
  // used.
  EXPECT_EQ(slots.tableInSlot(TableSlots::kMaxSlot), nullptr);
  // Closed means released: the file opens again.
  EXPECT_TRUE(slots.openTable(path("last")));
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(TableCursor, SlotNamesMustBeUsableAndUnique) {
  makeNumbered("post", 1);
  slots.closeTable();
  slots.selectSlot(2);
  // The name POST now belongs to slot 2, so a file of that name from another folder will clash
  // with it.
  ASSERT_TRUE(slots.openTable(path("post")));
  slots.selectSlot(3);
  // Copies elsewhere under names that cannot name a slot.
  std::filesystem::copy_file(path("post.dbf"), path("post2.dbf"));
  std::filesystem::create_directory(path("sub"));
  std::filesystem::copy_file(path("post.dbf"), path("sub/post.dbf"));
  std::filesystem::copy_file(path("post.dbf"), path("1st.dbf"));
  std::filesystem::copy_file(path("post.dbf"), path("k.dbf"));
  // This opens in slot 3 and is gone at the end of the test, as the failed opens that follow leave
  // the slot empty.
  EXPECT_TRUE(slots.openTable(path("post2")));
  // The slot name comes from the file name alone, so the folder does not make it different from
  // POST.
  EXPECT_FALSE(slots.openTable(path("sub/post")));
  EXPECT_FALSE(slots.openTable(path("1st")));
  // A single letter from A to K already designates a slot, so K counts as in use although no table
  // has that name.
  EXPECT_FALSE(slots.openTable(path("k")));
  ASSERT_EQ(handler.raised.size(), 3u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBCMD/1011  Alias already in use: POST");
  EXPECT_EQ(formatErrorMessage(handler.raised[1]),
            "Error DBCMD/1010  Illegal characters in alias: 1ST");
  EXPECT_EQ(formatErrorMessage(handler.raised[2]), "Error DBCMD/1011  Alias already in use: K");
  EXPECT_EQ(slots.currentTable(), nullptr);
}

TEST_F(TableCursor, EmptySlotOperationsReportWorkareaNotInUse) {
  handler.answer = [&](RunError&) -> Value { return false; };
  // Queries on an empty slot have plain answers: at the end, no field name, record 0. A move such
  // as skip is an error.
  EXPECT_TRUE(slots.atEnd());
  EXPECT_EQ(slots.fieldName(1), "");
  EXPECT_EQ(slots.recordNumber(), 0u);
  EXPECT_TRUE(handler.raised.empty());
  handler.answer = [&](RunError&) -> Value {
    errors.requestEnd(1);
    return false;
  };
  slots.skip(1);
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error DBCMD/2001  Workarea not in use: SKIP");
  EXPECT_FALSE(handler.raised[0].canRetry || handler.raised[0].canDefault);
}

// The failure reports take an operation's name from the call trace, so each
// operation stands there under its own name when it raises; once the run is
// ending it raises nothing.
TEST(EmptySlot, EachOperationRaisesUnderItsOwnName) {
  // Both field writes raise under PUTFIELD, and LOCATE has a subcode of its own, which replaces
  // the default given here.
  const struct {
    const char* name;
    std::function<void(TableSlots&)> run;
    unsigned subCode = dbcmd::kWorkareaNotInUse;
  } cases[] = {
      {"GOTOP", [](TableSlots& s) { s.goTop(); }},
      {"GOTO", [](TableSlots& s) { s.goTo(1); }},
      {"SKIP", [](TableSlots& s) { s.skip(1); }},
      {"PUTFIELD", [](TableSlots& s) { s.putField(1, integer(1)); }},
      {"PUTFIELD", [](TableSlots& s) { s.putFieldBytes(1, "1"); }},
      {"APPENDBLANK", [](TableSlots& s) { s.appendBlank(); }},
      {"FOREACHRECORD", [](TableSlots& s) { s.forEachRecord([] {}); }},
      {"DELETERECORD", [](TableSlots& s) { s.deleteRecord(); }},
      {"PACK", [](TableSlots& s) { s.pack(); }},
      {"COPYTABLETO", [](TableSlots& s) { s.copyTableTo("copy"); }},
      {"LOCATE", [](TableSlots& s) { s.locate([] { return true; }); }, dbcmd::kLocateWorkarea},
      {"CREATEINDEX", [](TableSlots& s) { s.createIndex("key", "A", [] { return integer(1); }); }},
      {"CLEARORDERS", [](TableSlots& s) { s.clearOrders(); }},
      {"APPENDTEXTLINES", [](TableSlots& s) { s.appendTextLines("lines"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorChannel errors;
    std::vector<RunError> raised;
    std::vector<std::string> innermost;
    // The trace has to be read inside the handler, while the operation is still on it; after the
    // call it is empty again.
    errors.installHandler([&](RunError& e) -> Value {
      raised.push_back(e);
      const auto& frames = errors.trace().frames();
      innermost.push_back(frames.empty() ? "" : frames.back().name);
      errors.requestEnd(1);
      return false;
    });
    TableSlots slots(errors, posixFileSystem());
    c.run(slots);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].subSystem, "DBCMD");
    EXPECT_EQ(raised[0].genCode, gen::kWorkareaNotInUse);
    EXPECT_EQ(raised[0].subCode, c.subCode);
    EXPECT_EQ(raised[0].operation, c.name);
    EXPECT_EQ(innermost, std::vector<std::string>{c.name});
    EXPECT_TRUE(errors.trace().frames().empty());
    // The handler has asked for the run's end, so the same operation now returns without a second
    // error.
    c.run(slots);
    EXPECT_EQ(raised.size(), 1u);
  }
}

TEST_F(TableCursor, WalkVisitsDeletedRecordsWithTheSlotCurrent) {
  makeNumbered("t", 3);
  // The deletion flag does not hide a record from the walk: record 2 is visited as well.
  slots.goTo(2);
  slots.deleteRecord();
  slots.selectSlot(5);
  slots.selectSlot(1);
  std::vector<std::uint32_t> seen;
  slots.selectSlot("t");
  slots.forEachRecord([&] {
    seen.push_back(slots.recordNumber());
    // If the walk did not return to its own slot before each step, the next record number would be
    // asked of the empty slot 4.
    slots.selectSlot(4);  // the walk puts its slot back
  });
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(slots.currentSlot(), 1);
  EXPECT_TRUE(slots.atEnd());
}

TEST_F(TableCursor, WalkStopsWhenTheActionClosesTheTable) {
  makeNumbered("t", 3);
  int visits = 0;
  slots.forEachRecord([&] {
    ++visits;
    // The walk has to notice after each action whether its table is still there; here it must stop
    // after one visit of three.
    slots.closeTable();
  });
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(slots.currentTable(), nullptr);
}

TEST_F(TableCursor, SearchFindsFirstMatchAndClearsOnMove) {
  makeNumbered("t", 4);
  // The search begins at record 1 wherever the cursor stands, and it finds record 3 even though
  // that record is marked deleted.
  slots.goTo(3);
  slots.deleteRecord();
  std::vector<std::uint32_t> visited;
  slots.locate([&] {
    visited.push_back(slots.recordNumber());
    return numberOf(slots.getField(2)) >= 3;
  });
  EXPECT_TRUE(slots.found());
  EXPECT_EQ(slots.recordNumber(), 3u);
  EXPECT_EQ(visited, (std::vector<std::uint32_t>{1, 2, 3}));
  // A move clears the found state, so it has to be read before the cursor goes on.
  slots.skip(1);
  EXPECT_FALSE(slots.found());

  slots.locate([&] { return false; });
  EXPECT_FALSE(slots.found());
  EXPECT_TRUE(slots.atEnd());
}

TEST_F(TableCursor, ManyRecordsRoundTripThroughBlocks) {
  createTable("big", {field("A", 'N', 7), field("B", 'C', 300)});
  const int count = 10000;  // more than one block of records
  for (int i = 1; i <= count; ++i) {
    slots.appendBlank();
    slots.putField(1, integer(i));
  }
  slots.goTo(5);
  // Goes back to a record from the start of the file after all the appends, so a change far behind
  // the last record must be written as well.
  slots.putField(2, text("changed"));
  slots.closeTable();
  ASSERT_TRUE(slots.openTable(path("big")));
  ASSERT_EQ(slots.lastRecord(), static_cast<std::uint32_t>(count));
  int expected = 1;
  bool allMatch = true;
  // The && stops evaluating after the first mismatch, so allMatch stays false from there on.
  slots.forEachRecord([&] { allMatch = allMatch && numberOf(slots.getField(1)) == expected++; });
  EXPECT_TRUE(allMatch);
  slots.goTo(5);
  EXPECT_EQ(textOf(slots.getField(2)).substr(0, 8), "changed ");
  // A record is 1 + 7 + 300 = 308 bytes, so the file has 98 + 3,080,000 + 1; a record lost or
  // written twice at a block border would change the size.
  EXPECT_EQ(readBytes(path("big.dbf")).size(), 98u + 308u * count + 1);
}

}  // namespace
}  // namespace zephranol
