// The bytes of table files: headers and descriptors as created, layouts as
// read (stored header length, count from the file size), field texts.
#include <cmath>
#include <limits>

#include "support/case_names.h"
#include "table_test_support.h"
#include "tables/field_codec.h"
#include "tables/table.h"
#include "tables/table_format.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// Builds the expected images of table files byte by byte and compares them with what the slots
// leave on disk, then checks how single field texts are encoded and decoded. The file tests create
// or hand-write a table, work on it through the slots, close it and read the bytes back.
// Hand-written files carry deliberately wrong counts or reserved bytes, so a comparison shows
// which parts are derived, kept or rewritten. The field tests need no file: they pass a record
// buffer whose byte 0 is the deletion flag, so field offsets start at 1.
std::string dateBytes() {
  const CalendarDate today = todayDate();
  return {static_cast<char>((today.year - 1900) & 0xFF), static_cast<char>(today.month),
          static_cast<char>(today.day)};
}

// The name is copied as given, so callers pass it already capitalised and cut to ten characters.
// The bytes not set here stay NUL, which also pads the name.
std::string descriptor(const std::string& name, char type, unsigned char length,
                       unsigned char decimals) {
  std::string d(32, '\0');
  d.replace(0, name.size(), name);
  d[11] = type;
  d[16] = static_cast<char>(length);
  d[17] = static_cast<char>(decimals);
  return d;
}

// Numbers are stored low byte first: a record length of 782 (0x030E) becomes 0E 03. Bytes 12 to 31
// stay zero.
std::string header(std::uint32_t count, std::uint16_t headerLength, std::uint16_t recordLength) {
  std::string h(32, '\0');
  h[0] = 0x03;
  h.replace(1, 3, dateBytes());
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(headerLength & 0xFF);
  h[9] = static_cast<char>(headerLength >> 8);
  h[10] = static_cast<char>(recordLength & 0xFF);
  h[11] = static_cast<char>(recordLength >> 8);
  return h;
}

using TableFileBytes = TableFixture;

// The header length is 32 + 4 * 32 + 2 = 162, and the end marker makes 163. The record length is 1
// + 10 + 1 + 3 + 3 = 18, the first 1 being the deletion flag.
TEST_F(TableFileBytes, EmptyStructureTableIs163Bytes) {
  ASSERT_TRUE(slots.createStructureTable(path("temp")));
  slots.closeTable();
  // The tail literal needs its explicit length 3, because a plain conversion would stop at the NUL
  // after 0x0D.
  const std::string expected = header(0, 162, 18) + descriptor("FIELD_NAME", 'C', 10, 0) +
                               descriptor("FIELD_TYPE", 'C', 1, 0) +
                               descriptor("FIELD_LEN", 'N', 3, 0) +
                               descriptor("FIELD_DEC", 'N', 3, 0) + std::string("\x0D\x00\x1A", 3);
  EXPECT_EQ(readBytes(path("temp.dbf")), expected);
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(TableFileBytes, NamesAreCapitalisedNulPaddedAndCutToTen) {
  createTable("names", {field("value", 'N', 5), field("abcdefghijkl", 'C', 254),
                        field("memo", 'C', 522)});
  slots.closeTable();
  const std::string bytes = readBytes(path("names.dbf"));
  ASSERT_EQ(bytes.size(), 32u + 3 * 32 + 3);
  EXPECT_EQ(bytes.substr(32, 32), descriptor("VALUE", 'N', 5, 0));
  EXPECT_EQ(bytes.substr(64, 32), descriptor("ABCDEFGHIJ", 'C', 0xFE, 0));
  // A character field longer than 255 spills into the decimals byte: 522 is 2 * 256 + 10, so
  // length holds 10 and decimals 2.
  EXPECT_EQ(bytes.substr(96, 32), descriptor("MEMO", 'C', 10, 2));
  // 130 is 32 + 3 * 32 + 2, and 782 is 1 + 5 + 254 + 522.
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x82\x00\x0E\x03", 4));  // H 130, R 782
}

TEST_F(TableFileBytes, AppendingThenClosingRewritesCountDateAndEndMarker) {
  createTable("t", {field("A", 'N', 5)});
  for (int i = 1; i <= 3; ++i) {
    slots.appendBlank();
    slots.putField(1, integer(i));
  }
  slots.closeTable();
  // Each record is six bytes, a blank deletion flag and the number right-aligned in five, so the
  // values follow each other without separators.
  const std::string expected = header(3, 66, 6) + descriptor("A", 'N', 5, 0) +
                               std::string("\x0D\x00", 2) + "     1     2     3\x1A";
  EXPECT_EQ(readBytes(path("t.dbf")), expected);
}

TEST_F(TableFileBytes, InPlaceChangeLeavesHeaderUntouched) {
  createTable("t", {field("A", 'N', 5)});
  slots.appendBlank();
  slots.putField(1, integer(7));
  slots.closeTable();
  // An old date and a stray count show that the header is not written again.
  std::string bytes = readBytes(path("t.dbf"));
  bytes[1] = 80;
  bytes[4] = 9;
  writeBytes(path("t.dbf"), bytes);

  ASSERT_TRUE(slots.openTable(path("t")));
  slots.putField(1, integer(8));
  slots.closeTable();
  std::string changed = readBytes(path("t.dbf"));
  EXPECT_EQ(changed.substr(0, 32), bytes.substr(0, 32));
  // Record 1 starts right after the 66 header bytes, so this also shows that opening a table
  // stands on its first record.
  EXPECT_EQ(changed.substr(66, 6), "     8");
}

TEST_F(TableFileBytes, OpenReadCloseLeavesFileUnchanged) {
  // Written by another program: a single 0x0D after the descriptors, a
  // wrong count, reserved bytes set, no end marker.
  std::string bytes = header(77, 32 + 32 + 1, 6);
  bytes[0] = 0x30;
  bytes[14] = 0x55;
  bytes[28] = 0x03;
  bytes[29] = 0x57;
  bytes += descriptor("A", 'N', 5, 0) + "\x0D" + "     1" + "     2";
  writeBytes(path("matrix.dbf"), bytes);

  ASSERT_TRUE(slots.openTable(path("matrix")));
  // The file is 65 + 2 * 6 = 77 bytes long, so (77 - 65) / 6 gives 2 records, whatever the stored
  // count says.
  EXPECT_EQ(slots.lastRecord(), 2u);
  EXPECT_EQ(numberOf(slots.getField(1)), 1);
  // Reading values and deletion flags must not mark the table as changed, or closing would rewrite
  // the header and add an end marker.
  slots.forEachRecord([&] { (void)slots.getField(1); (void)slots.isDeleted(); });
  slots.goTo(2);
  EXPECT_EQ(numberOf(slots.getField(1)), 2);
  slots.closeTable();
  EXPECT_EQ(readBytes(path("matrix.dbf")), bytes);
}

TEST_F(TableFileBytes, RewrittenHeaderKeepsReservedBytesAndIndexFlagLowBit) {
  std::string bytes = header(0, 66, 6) + descriptor("A", 'N', 5, 0) + std::string("\x0D\x00", 2);
  bytes[0] = 0x07;
  bytes[20] = 0x44;
  bytes[28] = 0x03;
  bytes[30] = 0x11;
  writeBytes(path("r.dbf"), bytes);
  ASSERT_TRUE(slots.openTable(path("r")));
  slots.appendBlank();
  slots.closeTable();
  const std::string after = readBytes(path("r.dbf"));
  // Appending forces the header to be written again: the version byte 0x07 is normalised to 0x03,
  // while byte 28 keeps just its low bit, 0x03 becoming 0x01.
  EXPECT_EQ(after[0], 0x03);
  EXPECT_EQ(after[20], 0x44);
  EXPECT_EQ(after[28], 0x01);
  EXPECT_EQ(after[30], 0x11);
  EXPECT_EQ(after[4], 1);
  EXPECT_EQ(after.size(), 66u + 6 + 1);
}

TEST_F(TableFileBytes, RecordCountComesFromFileSize) {
  createTable("t", {field("A", 'C', 3)});
  slots.appendBlank();
  slots.putField(1, text("abc"));
  slots.appendBlank();
  slots.closeTable();
  std::string bytes = readBytes(path("t.dbf"));
  bytes[4] = 40;  // a count another program got wrong
  writeBytes(path("t.dbf"), bytes);
  ASSERT_TRUE(slots.openTable(path("t")));
  // The file has 75 bytes: (75 - 66) / 4 is 2 with one byte left over, the end marker. Without the
  // marker, 74 bytes divide evenly and give 2 again.
  EXPECT_EQ(slots.lastRecord(), 2u);
  slots.closeTable();

  writeBytes(path("t.dbf"), bytes.substr(0, bytes.size() - 1));  // no end marker
  ASSERT_TRUE(slots.openTable(path("t")));
  EXPECT_EQ(slots.lastRecord(), 2u);
  EXPECT_EQ(textOf(slots.getField(1)), "abc");
}

struct DecodeCase {
  FieldDesc field;
  std::string text;
  // Carries the number's kind and display format besides its value. With decimals, the width
  // counts what stands before the point: 19 - 8 - 1 = 10.
  NumValue expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The int{} makes
// the decimals print as a number, not as a character.
void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.field.type << ' ' << c.field.length << '.' << int{c.field.decimals} << " \"" << c.text
       << "\" as ";
  PrintTo(c.expected, out);
}

class NumericFieldText : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(NumericFieldText, DecodesToNumberWithFieldFormat) {
  const DecodeCase& c = GetParam();
  FieldDesc f = c.field;
  f.offset = 1;
  // decodeField gets a bare pointer and no size, so the text of each case must fill its field's
  // length exactly.
  const std::string record = " " + c.text;
  const Value v = decodeField(f, record.data());
  // Must stop the test on failure, since std::get throws when the value holds another kind.
  ASSERT_TRUE(isNumber(v));
  EXPECT_EQ(std::get<NumValue>(v), c.expected);
}

// A point in the text gives a double even where the field declares no decimals. Blanks read as
// integer 0, and the asterisks of an overflowed number as 0 in the field's format.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericFieldText,
    ::testing::Values(DecodeCase{field("A", 'N', 5), "   12", NumValue::int32(12, 5)},
                      DecodeCase{field("A", 'N', 5), "  1.5", NumValue::dbl(1.5, 5, 0)},
                      DecodeCase{field("A", 'N', 5), "     ", NumValue::int32(0, 5)},
                      DecodeCase{field("A", 'N', 19, 8), std::string(19, '*'),
                                 NumValue::dbl(0, 10, 8)},
                      DecodeCase{field("A", 'F', 10, 2), "  1.25E+02", NumValue::dbl(125, 7, 2)}),
    [](const auto& info) {
      // Test names must be unique, and three cases share N5, so the text has to be part of the
      // name.
      const DecodeCase& c = info.param;
      return c.field.type + std::to_string(c.field.length) + "_" + testsupport::textName(c.text);
    });

TEST(FieldText, NumbersAreRenderedIntoTheirFieldOrFilledWithAsterisks) {
  FieldDesc n5 = field("A", 'N', 5);
  n5.offset = 1;
  FieldDesc n19 = field("B", 'N', 19, 8);
  n19.offset = 6;
  // One flag byte, five for n5 and nineteen for n19 make 25, the two fields lying side by side.
  std::string record(25, ' ');
  EXPECT_EQ(encodeField(n5, integer(-3), record.data()), EncodeResult::Written);
  EXPECT_EQ(record.substr(1, 5), "   -3");
  EXPECT_EQ(encodeField(n19, NumValue::dbl(188.72187554, 10, 8), record.data()),
            EncodeResult::Written);
  EXPECT_EQ(record.substr(6, 19), "       188.72187554");
  // Six digits cannot go into five places. The field is overwritten with asterisks all the same,
  // so the old -3 does not survive; NaN is treated alike.
  EXPECT_EQ(encodeField(n5, integer(123456), record.data()), EncodeResult::DoesNotFit);
  EXPECT_EQ(record.substr(1, 5), "*****");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(encodeField(n19, NumValue::dbl(nan, 10, 2), record.data()), EncodeResult::DoesNotFit);
  EXPECT_EQ(record.substr(6, 19), std::string(19, '*'));
  EXPECT_EQ(encodeField(n5, text("12"), record.data()), EncodeResult::WrongKind);
  // A value of the wrong kind leaves the field as it was: these asterisks are from the earlier
  // overflow.
  EXPECT_EQ(record.substr(1, 5), "*****");
}

TEST(FieldText, TextIsPaddedOrCutAndReadBackWhole) {
  FieldDesc c10 = field("A", 'C', 10);
  c10.offset = 1;
  std::string record(11, ' ');
  EXPECT_EQ(encodeField(c10, text("line"), record.data()), EncodeResult::Written);
  EXPECT_EQ(textOf(decodeField(c10, record.data())), "line      ");
  // Unlike a number, a text that is too long is cut and still reported as Written.
  EXPECT_EQ(encodeField(c10, text("abcdefghijkl"), record.data()), EncodeResult::Written);
  EXPECT_EQ(record.substr(1), "abcdefghij");
  EXPECT_EQ(encodeField(c10, integer(3), record.data()), EncodeResult::WrongKind);
}

}  // namespace
}  // namespace zephranol
