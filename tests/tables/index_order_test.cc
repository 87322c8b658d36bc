// The ordering index on a table: createIndex, the cursor following the
// order, finding the current entry again after goTo, and clearOrders.
#include <gtest/gtest.h>

#include <vector>

#include "index_test_support.h"
#include "table_test_support.h"
#include "tables/table.h"
#include "values/num_arith.h"

namespace zephranol {
namespace {

using tabletest::field;
using tabletest::integer;
using tabletest::readBytes;

// Runs a table under an index keyed on the negated NCITING field, so that larger values come
// first. createIndex leaves the cursor on the first entry, and from then on goTop, skip,
// forEachRecord and locate follow the index, while goTo still takes a record number. clearOrders
// brings record order back. The fixture supplies the records and the walk; the error cases at the
// end build fresh slots of their own.
class IndexOrder : public tabletest::TableFixture {
 protected:
  // A transition-like table whose records carry NCITING in `citing` order.
  void makeTable(const std::vector<int>& citing) {
    createTable("triangle.dbf", {field("CITING", 'C', 5), field("NCITING", 'N', 5)});
    for (int c : citing) {
      slots.appendBlank();
      slots.putField(2, integer(c));
    }
  }
  bool indexOnMinusCiting() {
    return slots.createIndex(path("citing"), "-nciting", [this] {
      return Value(negateNumber(std::get<NumValue>(slots.getField(2))));
    });
  }
  std::vector<std::uint32_t> walkBySkip() {
    std::vector<std::uint32_t> seen;
    // Starts from goTop, so the position before the call is lost and the cursor is left at the
    // end.
    for (slots.goTop(); !slots.atEnd(); slots.skip(1)) seen.push_back(slots.recordNumber());
    return seen;
  }
};

TEST_F(IndexOrder, NineTransitionsFollowDescendingCiting) {
  makeTable({1, 1, 1, 2, 2, 2, 3, 3, 3});
  ASSERT_TRUE(indexOnMinusCiting());
  // The smallest key is -3, shared by records 7, 8 and 9; equal keys stand in record order, so 7
  // comes first.
  EXPECT_EQ(slots.recordNumber(), 7u);
  const std::vector<std::uint32_t> order = {7, 8, 9, 4, 5, 6, 1, 2, 3};
  EXPECT_EQ(walkBySkip(), order);

  std::vector<std::uint32_t> visited;
  slots.forEachRecord([&] { visited.push_back(slots.recordNumber()); });
  EXPECT_EQ(visited, order);

  // The condition accepts whatever it is shown first, which tells where the search starts: at the
  // top of the index, not at record 1.
  slots.locate([] { return true; });
  EXPECT_TRUE(slots.found());
  EXPECT_EQ(slots.recordNumber(), 7u);

  // The index was made from the blank record's key: N, K = 10, 0 decimals.
  const std::string bytes = readBytes(path("citing.ntx"));
  // One 1024-byte header block and one page; nine entries fit in a page that holds 50 keys of
  // length 10.
  ASSERT_EQ(bytes.size(), 2048u);
  EXPECT_EQ(bytes[14], 10);
  // The explicit length 9 keeps the closing zero byte in the comparison; without it the string
  // would end after the text.
  EXPECT_EQ(bytes.substr(22, 9), std::string("-nciting\0", 9));
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(IndexOrder, SkipAfterGoToContinuesInIndexOrder) {
  makeTable({1, 1, 1, 2, 2, 2, 3, 3, 3});
  ASSERT_TRUE(indexOnMinusCiting());
  struct Case {
    long long from;
    std::uint32_t next;  // 0: the end position
  };
  // In the order 7 8 9 4 5 6 1 2 3, record 6 is followed by 1 and 9 by 4, where record order would
  // give 7 and the end. Record 3 is the last entry.
  for (const Case& c : std::vector<Case>{{5, 6}, {6, 1}, {9, 4}, {3, 0}}) {
    slots.goTo(c.from);
    slots.skip(1);
    if (c.next == 0) {
      EXPECT_TRUE(slots.atEnd()) << c.from;
    } else {
      EXPECT_EQ(slots.recordNumber(), c.next) << c.from;
    }
  }
  slots.skip(1);  // at the end position it stays there
  EXPECT_TRUE(slots.atEnd());
}

TEST_F(IndexOrder, ClearOrdersReturnsToRecordOrder) {
  makeTable({1, 2, 3});
  ASSERT_TRUE(indexOnMinusCiting());
  // The order is 3, 2, 1 and the cursor starts on 3, so one step reaches record 2.
  slots.skip(1);
  EXPECT_EQ(slots.recordNumber(), 2u);
  slots.clearOrders();
  EXPECT_EQ(slots.recordNumber(), 2u);  // the cursor does not move
  EXPECT_EQ(walkBySkip(), (std::vector<std::uint32_t>{1, 2, 3}));
  slots.clearOrders();  // nothing left to drop
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(IndexOrder, EmptyTableGivesTheEndPosition) {
  makeTable({});
  ASSERT_TRUE(indexOnMinusCiting());
  EXPECT_TRUE(slots.atEnd());
  // Even without entries the file has its header block and one page.
  EXPECT_EQ(readBytes(path("citing.ntx")).size(), 2048u);
}

TEST_F(IndexOrder, ThreeLevelTableWalksInKeyOrder) {
  std::vector<int> citing;
  // 37 and 101 share no factor, so each value from 0 to 100 turns up 29 or 30 times, giving many
  // equal keys. With 50 keys to a page two levels hold at most 50 + 51 * 50 = 2600 entries, so
  // 3000 need a third.
  for (int r = 0; r < 3000; ++r) citing.push_back((r * 37) % 101);
  makeTable(citing);
  ASSERT_TRUE(indexOnMinusCiting());
  // Reads the tree from the file's bytes, which gives the cursor walk something independent to be
  // compared with.
  const auto walked = indextest::walkIndexBytes(indextest::fileBytes(path("citing.ntx")));
  ASSERT_EQ(walked.size(), citing.size());
  std::vector<std::uint32_t> byTree;
  for (const auto& e : walked) byTree.push_back(e.recordNumber);
  EXPECT_EQ(walkBySkip(), byTree);
  for (std::size_t i = 1; i < byTree.size(); ++i) {
    // Record numbers start at 1 and the vector at 0, hence the inner - 1.
    const int before = citing[byTree[i - 1] - 1], now = citing[byTree[i] - 1];
    ASSERT_TRUE(before > now || (before == now && byTree[i - 1] < byTree[i]));
  }
}

TEST_F(IndexOrder, DefaultOnTheCreateErrorLeavesNoOrderAndTheCursorInPlace) {
  makeTable({1, 2, 3});
  std::filesystem::create_directory(path("citing.ntx"));  // cannot be created as a file
  slots.goTo(2);
  EXPECT_FALSE(indexOnMinusCiting());
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].genCode, 20u);
  EXPECT_EQ(handler.raised[0].subCode, 1006u);
  EXPECT_EQ(handler.raised[0].fileName, path("citing.ntx"));
  EXPECT_EQ(slots.recordNumber(), 2u);
  // Record order leads from 2 to 3; under the index the entry after 2 would be 1, so this step
  // shows that no order is active.
  slots.skip(1);
  EXPECT_EQ(slots.recordNumber(), 3u);
}

// Each of these errors offers only Quit, so each runs in a fresh run.
TEST(IndexOrderErrors, EmptySlotAndUnusableKeys) {
  struct Case {
    bool withTable;
    bool clear;  // clearOrders instead of createIndex
    Value key;
    std::string subSystem;
    unsigned genCode;
    unsigned subCode;
  };
  // The first two cases have no table in the slot. The last two share subcode 1026 and differ in
  // the general code: 33 for a key without a value, 34 for an empty text.
  const std::vector<Case> cases = {
      {false, false, integer(0), "DBCMD", 35, 2001},
      {false, true, integer(0), "DBCMD", 35, 2001},
      {true, false, NoValue{}, "DBFNTX", 33, 1026},
      {true, false, std::string(), "DBFNTX", 34, 1026},
  };
  for (const Case& c : cases) {
    tabletest::ScratchDir dir;
    ErrorChannel errors;
    tabletest::RecordingHandler handler(errors);
    TableSlots slots(errors, posixFileSystem());
    if (c.withTable) {
      ASSERT_TRUE(slots.createTable(dir.file("t.dbf"), {field("N", 'N', 5)}, AfterCreate::KeepOpen));
      slots.appendBlank();
    }
    if (c.clear) {
      slots.clearOrders();
    } else {
      EXPECT_FALSE(slots.createIndex(dir.file("bad"), "k", [&] { return c.key; }));
    }
    ASSERT_EQ(handler.raised.size(), 1u) << c.genCode;
    EXPECT_EQ(handler.raised[0].subSystem, c.subSystem);
    EXPECT_EQ(handler.raised[0].genCode, c.genCode);
    EXPECT_EQ(handler.raised[0].subCode, c.subCode);
    // A refused key must not leave an index file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.ntx")));
  }
}

}  // namespace
}  // namespace zephranol
