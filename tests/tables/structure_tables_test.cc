// Tables built from structure-description tables.
#include <optional>

#include "support/case_names.h"
#include "table_test_support.h"
#include "tables/table.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// Builds tables from rows that describe fields, one Row for each record of a structure table.
// writeStructure fills the file "temp", and createTableFromStructure reads it back and leaves the
// new table in the current slot. The tests then compare field lists, header lengths and file
// bytes, or check that a bad row creates no file and leaves the slot empty.
struct Row {
  std::string name;
  std::string type;
  int length;
  std::optional<int> decimals;  // nothing: left blank
};

// GoogleTest finds this function by argument type when it prints a parameter, so it has to stay in
// Row's namespace.
void PrintTo(const Row& r, std::ostream* out) {
  *out << '"' << r.name << "\" \"" << r.type << "\" " << r.length << ' ';
  if (r.decimals) {
    *out << *r.decimals;
  } else {
    *out << "(blank)";
  }
}

class StructureTables : public TableFixture {
 protected:
  void writeStructure(const std::vector<Row>& rows) {
    // A failed assertion here leaves this helper only; the calling test goes on.
    ASSERT_TRUE(slots.createStructureTable(path("temp")));
    for (const Row& r : rows) {
      slots.appendBlank();
      slots.putField(1, text(r.name));
      slots.putField(2, text(r.type));
      slots.putField(3, integer(r.length));
      // Without decimals the field keeps the blanks from appendBlank, which is not the same as a
      // stored 0.
      if (r.decimals) slots.putField(4, integer(*r.decimals));
    }
  }
  const std::vector<FieldDesc>& fieldsOfCurrent() { return slots.currentTable()->fields(); }
};

TEST_F(StructureTables, TwoNumericFieldsGiveThe98ByteHeader) {
  writeStructure({{"Matr1", "N", 19, 8}, {"Matr2", "N", 19, 8}});
  ASSERT_TRUE(slots.createTableFromStructure(path("iij"), path("temp")));
  const Table* t = slots.currentTable();
  // The header is 32 bytes, 32 for each of two fields and 2 at the end: 98. A record is one
  // deletion flag and two fields of 19: 39.
  EXPECT_EQ(t->headerLength(), 98u);
  EXPECT_EQ(t->recordLength(), 39u);
  EXPECT_EQ(slots.fieldName(1), "MATR1");
  EXPECT_EQ(slots.fieldName(2), "MATR2");
  EXPECT_EQ(t->fields()[1].decimals, 8);
  EXPECT_TRUE(slots.atEnd());
  slots.selectSlot(2);
  // The new table can be selected by its file name without folder and extension.
  slots.selectSlot("iij");
  EXPECT_EQ(slots.currentSlot(), 1);
  slots.closeTable();
  // The 98 header bytes and one end byte, as there are no records.
  EXPECT_EQ(readBytes(path("iij.dbf")).size(), 99u);
}

TEST_F(StructureTables, DescriptionRulesForNamesTypesAndLengths) {
  // Lower-case names and types are raised to upper case, leading blanks in a name are dropped, and
  // blank decimals are accepted.
  writeStructure({{"line", "c", 254, std::nullopt},
                  {"  value", "n", 5, 0},
                  {"memo", "C", 10, 2}});
  slots.goTo(2);
  slots.deleteRecord();  // deletion flags are not looked at
  ASSERT_TRUE(slots.createTableFromStructure(path("line"), path("temp")));
  const auto& f = fieldsOfCurrent();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].name, "LINE");
  EXPECT_EQ(f[0].type, 'C');
  EXPECT_EQ(f[0].length, 254u);
  EXPECT_EQ(f[1].name, "VALUE");
  EXPECT_EQ(f[1].type, 'N');
  // For a character field the decimals act as the high byte of the length: 2 * 256 + 10 = 522.
  EXPECT_EQ(f[2].length, 522u);
  slots.closeTable();
  const std::string bytes = readBytes(path("line.dbf"));
  // The third descriptor starts at 32 + 2 * 32 and keeps its length at byte 16, low byte first:
  // 0x0A, then 0x02.
  EXPECT_EQ(bytes.substr(32 + 64 + 16, 2), std::string("\x0A\x02", 2));
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(StructureTables, NoRecordsGiveATableWithoutFields) {
  writeStructure({});
  ASSERT_TRUE(slots.createTableFromStructure(path("none"), path("temp")));
  // With no descriptors the header is 32 + 2 = 34, and a record is just its deletion flag.
  EXPECT_EQ(slots.currentTable()->headerLength(), 34u);
  EXPECT_EQ(slots.currentTable()->recordLength(), 1u);
}

TEST_F(StructureTables, ExistingStructureFileIsReplaced) {
  writeBytes(path("temp.dbf"), std::string(500, 'x'));
  ASSERT_TRUE(slots.createStructureTable(path("temp")));
  slots.closeTable();
  // Four fields give 32 + 4 * 32 + 2 = 162 bytes and the end byte makes 163, so nothing of the 500
  // old bytes remains.
  EXPECT_EQ(readBytes(path("temp.dbf")).size(), 163u);
}

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class BadDescription : public StructureTables, public ::testing::WithParamInterface<Row> {};

TEST_P(BadDescription, IsAnArgumentErrorAndCreatesNothing) {
  // A valid row comes first, so the test also shows that the good part of a description does not
  // leave a table behind.
  writeStructure({{"OK", "C", 3, 0}, GetParam()});
  EXPECT_FALSE(slots.createTableFromStructure(path("made"), path("temp")));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(handler.raised[0].subSystem, "DBCMD");
  EXPECT_EQ(handler.raised[0].genCode, 1u);
  EXPECT_EQ(handler.raised[0].subCode, 1014u);
  EXPECT_FALSE(handler.raised[0].canRetry || handler.raised[0].canDefault);
  EXPECT_EQ(slots.currentTable(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(path("made.dbf")));
}

// Length 256 is refused for a numeric field, though character fields may be longer than that.
INSTANTIATE_TEST_SUITE_P(Rows, BadDescription,
                         ::testing::Values(Row{"A", "X", 5, 0}, Row{"A", " ", 5, 0},
                                           Row{"A", "N", 256, 0}),
                         [](const auto& info) {
                           // Test names must be unique; the first two rows share length 5 and
                           // differ in type.
                           return "Type" + testsupport::textName(info.param.type) + "Length" +
                                  std::to_string(info.param.length);
                         });

TEST_F(StructureTables, EmptyNameFailsSilently) {
  // The second name is nothing but blanks. Unlike a bad type or length it makes the call return
  // false without raising an error.
  writeStructure({{"A", "C", 3, 0}, {"   ", "C", 3, 0}});
  EXPECT_FALSE(slots.createTableFromStructure(path("made"), path("temp")));
  EXPECT_TRUE(handler.raised.empty());
  EXPECT_EQ(slots.currentTable(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(path("made.dbf")));
}

TEST_F(StructureTables, MissingStructureFileEndsInWorkareaNotInUse) {
  EXPECT_FALSE(slots.createTableFromStructure(path("made"), path("absent")));
  // The failed open is reported first; the slot is then empty, so a second error follows, and that
  // one ends the run.
  ASSERT_EQ(handler.raised.size(), 2u);
  EXPECT_EQ(handler.raised[0].subCode, 1001u);
  EXPECT_EQ(handler.raised[1].subCode, 2001u);
  EXPECT_TRUE(errors.endRequested());
}

}  // namespace
}  // namespace zephranol
