// CSV files laid out as matrix tables: records and fields as spreadsheets
// write them, numbers kept digit for digit, field names, labels, refusals.
#include "program/csv_matrix.h"

#include <gtest/gtest.h>

#include "program/csv_records.h"

namespace zephranol {
namespace {

// Checks the way from CSV text to a numeric table: parseCsv splits bytes into records,
// parseCellNumber and plusOne work on single cells as decimal text, and planMatrixTable turns a
// parse into either a layout or a refusal. The tests share no state; those that loop over cases
// stream the input into the failure message, so a failing case can be told from its neighbours.
// Record comparisons go through fieldsOf, which drops the line numbers; these are checked on their
// own.
std::vector<std::vector<std::string>> fieldsOf(const CsvParse& p) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : p.records) out.push_back(r.fields);
  return out;
}

// The parser finds the separator itself. In "a;b" over "1,5;2" it is the semicolon, while a
// semicolon inside quotes, as in "a;x", leaves it a comma. An empty line is a record of one empty
// field, but the final line end adds no record.
TEST(CsvRecords, SpreadsheetForms) {
  using Rows = std::vector<std::vector<std::string>>;
  const struct {
    std::string bytes;
    char separator;
    Rows rows;
  } cases[] = {
      {"a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
      {"\xEF\xBB\xBF" "a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
      {"a;b\n1,5;2\n", ';', {{"a", "b"}, {"1,5", "2"}}},
      {"\"a;x\",b\n1,2\n", ',', {{"a;x", "b"}, {"1", "2"}}},
      {"\"x,y\",\"say \"\"hi\"\"\"\r\n\"1\r\n2\",3\r\n", ',',
       {{"x,y", "say \"hi\""}, {"1\r\n2", "3"}}},
      {"a,,c\n,,\n", ',', {{"a", "", "c"}, {"", "", ""}}},
      {"a\n\nb\n", ',', {{"a"}, {""}, {"b"}}},
      {"a\rb,c\n", ',', {{"a\rb", "c"}}},  // a lone CR is a byte of its field
  };
  for (const auto& c : cases) {
    const CsvParse p = parseCsv(c.bytes);
    EXPECT_EQ(p.separator, c.separator) << c.bytes;
    EXPECT_EQ(fieldsOf(p), c.rows) << c.bytes;
    EXPECT_FALSE(p.unclosedQuoteLine) << c.bytes;
  }
  // Lines counted across a quoted line end; an unclosed quote named by the
  // line it opens on.
  const CsvParse p = parseCsv("a,b\n\"1\n2\",3\n4,5\n");
  ASSERT_EQ(p.records.size(), 3u);
  EXPECT_EQ(p.records[2].line, 4u);
  EXPECT_EQ(parseCsv("a,b\n1,\"2\n3\n").unclosedQuoteLine, 2u);
}

// A comma is a decimal mark only where it is not the separator: "1,5" is 1.5 under a semicolon and
// refused under a comma. Blanks around a number are cut, blanks inside it refuse the cell, and a
// mark or sign without digits is no number.
TEST(CsvMatrix, CellNumbers) {
  const struct {
    const char* cell;
    char separator;
    bool ok;
    std::string text;  // in a field of 12 with 3 decimals, spaces cut
  } cases[] = {
      {"3", ',', true, "3.000"},
      {" 007.250 ", ',', true, "7.250"},
      {"-0.5", ',', true, "-0.500"},
      {"+2", ',', true, "2.000"},
      {".5", ',', true, "0.500"},
      {"5.", ',', true, "5.000"},
      {"-0", ',', true, "0.000"},
      {"-0.000", ',', true, "0.000"},
      {"1,5", ';', true, "1.500"},
      {"1,5", ',', false, ""},
      {"1e3", ',', true, "1000.000"},
      {"1e", ',', false, ""},
      {"e3", ',', false, ""},
      {"1e+", ',', false, ""},
      {"1e3.5", ',', false, ""},
      {"1 e3", ',', false, ""},
      {"abc", ',', false, ""},
      {"", ',', false, ""},
      {".", ',', false, ""},
      {"-", ',', false, ""},
      {"1.2.3", ',', false, ""},
      {"1 2", ',', false, ""},
  };
  for (const auto& c : cases) {
    const auto n = parseCellNumber(c.cell, c.separator);
    EXPECT_EQ(n.has_value(), c.ok) << c.cell;
    // A refused cell has no value to format, and one wrongly accepted has already failed above, so
    // neither goes on to numberFieldText.
    if (!n || !c.ok) continue;
    std::string text = numberFieldText(*n, 12, 3);
    // Fields are joined without separators, so the text must fill its width exactly. "-0.500" has
    // six characters and so comes with six blanks in front, cut before the comparison.
    EXPECT_EQ(text.size(), 12u);
    text.erase(0, text.find_first_not_of(' '));
    EXPECT_EQ(text, c.text) << c.cell;
  }
}

// Numbers in exponent form written out exactly from their text: as numpy
// writes them, as spreadsheets do, and ones no binary double holds exactly.
TEST(CsvMatrix, ExponentFormsWrittenOutExactly) {
  const struct {
    const char* cell;
    char separator;
    const char* written;  // sign, whole part, "." and fraction
  } cases[] = {
      {"1.000000000000000000e+00", ',', "1"},
      {"0.000000000000000000e+00", ',', "0"},
      {"-0.0e+05", ',', "0"},
      {"1E-05", ',', "0.00001"},
      {"1e-5", ',', "0.00001"},
      {"2.500000000000000000e+01", ',', "25"},
      {"1.234500000000000000e+03", ',', "1234.5"},
      {"-7.5e-1", ',', "-0.75"},
      {"+3E2", ',', "300"},
      {"0.1e1", ',', "1"},
      {"000.00123e3", ',', "1.23"},
      {"123.456e-2", ',', "1.23456"},
      {"1,5e2", ';', "150"},
      {".5e1", ',', "5"},
      {"5.e-1", ',', "0.5"},
      // Not 0.1000000000000000055511151231257827 as a double would give.
      {"1.0000000000000000000000e-1", ',', "0.1"},
      {"9007199254740993e0", ',', "9007199254740993"},
  };
  for (const auto& c : cases) {
    const auto n = parseCellNumber(c.cell, c.separator);
    ASSERT_TRUE(n) << c.cell;
    // The flag tells how the cell was written, not whether the exponent moved the mark:
    // "9007199254740993e0" sets it too. That integer is 2^53 + 1, which a double cannot hold, so a
    // detour through double would show in its digits.
    EXPECT_TRUE(n->exponent) << c.cell;
    EXPECT_FALSE(n->tooLong) << c.cell;
    // An empty whole part stands for 0, hence the fallback. For "123.456e-2" the mark moves two
    // places left, giving "1" and "23456"; zeros at the end of a fraction must be gone.
    const std::string written = (n->negative ? "-" : "") + (n->whole.empty() ? "0" : n->whole) +
                                (n->fraction.empty() ? "" : "." + n->fraction);
    EXPECT_EQ(written, c.written) << c.cell;
  }
  // Too many digits to write out: counted, not written.
  const auto huge = parseCellNumber("1e999999999999", ',');
  ASSERT_TRUE(huge);
  // tooLong has to be looked at before the digits, because the empty whole part checked next would
  // read as 0 in an ordinary number.
  EXPECT_TRUE(huge->tooLong);
  EXPECT_TRUE(huge->whole.empty());
  const auto tiny = parseCellNumber("1e-400", ',');
  ASSERT_TRUE(tiny);
  EXPECT_TRUE(tiny->tooLong);
  EXPECT_EQ(tiny->fractionDigits, 400u);
}

// The cases cover carries and signs: 999.5 grows a digit to 1000.5, -1.5 shrinks to -0.5, and
// -0.25 crosses zero, where the fraction turns into 1 - 0.25 = 0.75.
TEST(CsvMatrix, PlusOneIsExact) {
  const struct {
    const char* cell;
    const char* plusOne;
  } cases[] = {
      {"0", "1"},       {"9", "10"},          {"999.5", "1000.5"},   {"0.25", "1.25"},
      {"-3", "-2"},     {"-1", "0"},          {"-1.5", "-0.5"},      {"-10.75", "-9.75"},
      {"-0.25", "0.75"}, {"-0.001", "0.999"}, {"-0.5", "0.5"},       {"1e-5", "1.00001"},
  };
  for (const auto& c : cases) {
    const auto n = parseCellNumber(c.cell, ',');
    ASSERT_TRUE(n) << c.cell;
    const CellNumber p = plusOne(*n);
    // For -1 the sign must be cleared along with the digits, or this text would be "-0".
    const std::string written = (p.negative ? "-" : "") + (p.whole.empty() ? "0" : p.whole) +
                                (p.fraction.empty() ? "" : "." + p.fraction);
    EXPECT_EQ(written, c.plusOne) << c.cell;
  }
}

TEST(CsvMatrix, AddOneLaysOutEveryValuePlusOne) {
  MatrixOptions options;
  options.addOne = true;
  // Widths must be taken after adding one: 9 becomes 10 and needs two characters. Column a holds 1
  // and 3.5, so it gets one decimal and its first value is laid out as "1.0".
  const MatrixPlan plan = planMatrixTable(parseCsv("a,b\n0,9\n2.5,0\n"), options);
  ASSERT_TRUE(plan.layout) << plan.refusal;
  EXPECT_TRUE(plan.layout->plusOne);
  ASSERT_EQ(plan.layout->fields.size(), 2u);
  EXPECT_EQ(plan.layout->fields[0].length, 3u);  // "3.5"
  EXPECT_EQ(plan.layout->fields[1].length, 2u);  // "10"
  EXPECT_EQ(plan.layout->records[0], "1.010");
  EXPECT_EQ(plan.layout->records[1], "3.5 1");
  EXPECT_FALSE(planMatrixTable(parseCsv("a\n1\n")).layout->plusOne);
}

// The header is matched as a whole, without regard to capitals or outer blanks, but reported in
// its own capitals: " Year " gives "Year", and "identity" does not pass for "id".
TEST(CsvMatrix, RowNameHeadersOverNumbers) {
  const struct {
    const char* csv;
    const char* rowName;  // "" for none
  } cases[] = {
      {"id,a\n1,2\n", "id"},
      {" Year ,a\n1990,2\n", "Year"},
      {"ROW,a\n1,2\n", "ROW"},
      {"index,a\n0,2\n", "index"},
      {"a,b\n1,2\n", ""},
      {",a\n1,2\n", ""},       // an empty header cell: left out as labels
      {"id,a\nP1,2\n", ""},    // labels: left out
      {"identity,a\n1,2\n", ""},
  };
  for (const auto& c : cases) {
    const MatrixPlan plan = planMatrixTable(parseCsv(c.csv));
    ASSERT_TRUE(plan.layout) << c.csv;
    EXPECT_EQ(plan.layout->rowNameHeader, c.rowName) << c.csv;
  }
}

TEST(CsvMatrix, FieldNames) {
  // The two UTF-8 bytes of "é" give two underscores. A leading digit or underscore gets an F in
  // front, and an empty name takes its position, here 4. Names are cut to ten characters; when the
  // cut ones clash, they are cut to eight to make room for "_2" and "_3".
  EXPECT_EQ(fieldNamesFor({"Journal A", "year", "2001", "", "_x", "dépôt", "ABCDEFGHIJKL",
                           "ABCDEFGHIJXY", "abcdefghij", "year"}),
            (std::vector<std::string>{"JOURNAL_A", "YEAR", "F2001", "FIELD4", "F_X",
                                      "D__P__T", "ABCDEFGHIJ", "ABCDEFGH_2", "ABCDEFGH_3",
                                      "YEAR_2"}));
}

// The widest value sets a field's length and the longest fraction its decimals, so 2.5 beside
// 0.125 is written as 2.500.
TEST(CsvMatrix, LayoutKeepsEveryDigit) {
  const MatrixPlan plan = planMatrixTable(
      parseCsv("paper,a,b,c\nP1,1,0.125,-3\nP2,12345678901234,2.5,1000000\n"));
  ASSERT_TRUE(plan.layout) << plan.refusal;
  const MatrixLayout& l = *plan.layout;
  EXPECT_TRUE(l.labelsLeftOut);
  EXPECT_EQ(l.labelHeader, "paper");
  ASSERT_EQ(l.fields.size(), 3u);
  EXPECT_EQ(l.fields[0].name, "A");
  EXPECT_EQ(l.fields[0].type, 'N');
  EXPECT_EQ(l.fields[0].length, 14u);
  EXPECT_EQ(l.fields[0].decimals, 0);
  EXPECT_EQ(l.fields[1].length, 5u);  // "0.125"
  EXPECT_EQ(l.fields[1].decimals, 3);
  EXPECT_EQ(l.fields[2].length, 7u);  // "1000000"; "-3" is narrower
  ASSERT_EQ(l.records.size(), 2u);
  // Right-aligned in 14, 5 and 7 characters, 26 in all, with no deletion flag in front.
  EXPECT_EQ(l.records[0], "             10.125     -3");
  EXPECT_EQ(l.records[1], "123456789012342.500" "1000000");
}

// Text in the first column makes it labels, whereas text in a later column is refused, as "3,x" is
// in the Refusals test.
TEST(CsvMatrix, LabelColumns) {
  const struct {
    const char* csv;
    bool labels;
  } cases[] = {
      {"a,b\n1,2\n", false},
      {",b\n1,2\n", true},          // an empty header cell: an index column
      {"id,b\nx1,2\n", true},       // a cell that is no number
      {"id,b\n1,2\nP3,4\n", true},  // one such cell is enough
      {"b\n1\n", false},            // a single column is never labels
  };
  for (const auto& c : cases) {
    const MatrixPlan plan = planMatrixTable(parseCsv(c.csv));
    ASSERT_TRUE(plan.layout) << c.csv << plan.refusal;
    EXPECT_EQ(plan.layout->labelsLeftOut, c.labels) << c.csv;
  }
}

// Lines count from the header as 1, and columns include a label column, so "n/a" after "P2,3" is
// column 3. "0.1234567890123456" is 18 characters wide and fails on its 16 decimals alone. In the
// last case 1e17 needs 18 digits and 1e-5 five decimals: 18 + 1 + 5 = 24 characters.
TEST(CsvMatrix, Refusals) {
  const struct {
    std::string csv;
    std::string refusal;
  } cases[] = {
      {"", "no header row"},
      {"a,b\n", "no rows of numbers below the header"},
      {"a,b\n1,2\n3\n", "line 3: 1 fields where the header has 2"},
      {"a,b\n1,2\n3,x\n", "line 3, column 2: not a number: 'x'"},
      {"id,a,b\nP1,1,2\nP2,3,n/a\n", "line 3, column 3: not a number: 'n/a'"},
      {"a,b\n1,\n", "line 2, column 2: an empty cell (write the number, 0 if it is 0)"},
      {"a,b\n1,\"2\n", "line 2: a quoted field is not closed"},
      {"a\n12345678901234567890\n", "column 1 (A): numbers of 20 characters, a numeric field "
                                    "holds at most 19"},
      {"a\n0.1234567890123456\n", "column 1 (A): numbers with 16 decimals, a numeric field "
                                  "holds at most 15"},
      {"a\n1\n1e-20\n", "line 3, column 1: the number '1e-20' in exponent form does not fit a "
                        "numeric field: written out exactly it is 0.00000000000000000001, and a "
                        "numeric field holds at most 19 characters with at most 15 decimals"},
      {"a\n1e20\n", "line 2, column 1: the number '1e20' in exponent form does not fit a "
                     "numeric field: written out exactly it is 100000000000000000000, and a "
                     "numeric field holds at most 19 characters with at most 15 decimals"},
      {"a\n-1.5e400\n", "line 2, column 1: the number '-1.5e400' in exponent form does not fit "
                         "a numeric field: written out exactly it is 401 digits before the "
                         "decimal mark, and a numeric field holds at most 19 characters with at "
                         "most 15 decimals"},
      // Each fits on its own, not both in one field.
      {"a\n1e17\n1e-5\n", "column 1 (A): numbers of 24 characters, a numeric field holds at "
                          "most 19 (numbers in exponent form counted as written out exactly)"},
  };
  for (const auto& c : cases) {
    const MatrixPlan plan = planMatrixTable(parseCsv(c.csv));
    EXPECT_FALSE(plan.layout) << c.csv;
    EXPECT_EQ(plan.refusal, c.refusal) << c.csv;
  }
}

}  // namespace
}  // namespace zephranol
