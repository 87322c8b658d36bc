// CSV files laid out as matrix tables: records and fields as spreadsheets
// write them, numbers kept digit for digit, field names, labels, refusals.
#include "program/csv_matrix.h"

#include <gtest/gtest.h>

#include "program/csv_records.h"

namespace zephranol {
namespace {

std::vector<std::vector<std::string>> fieldsOf(const CsvParse& p) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : p.records) out.push_back(r.fields);
  return out;
}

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
      {"1e3", ',', false, ""},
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
    if (!n || !c.ok) continue;
    std::string text = numberFieldText(*n, 12, 3);
    EXPECT_EQ(text.size(), 12u);
    text.erase(0, text.find_first_not_of(' '));
    EXPECT_EQ(text, c.text) << c.cell;
  }
}

TEST(CsvMatrix, FieldNames) {
  EXPECT_EQ(fieldNamesFor({"Journal A", "year", "2001", "", "_x", "dépôt", "ABCDEFGHIJKL",
                           "ABCDEFGHIJXY", "abcdefghij", "year"}),
            (std::vector<std::string>{"JOURNAL_A", "YEAR", "F2001", "FIELD4", "F_X",
                                      "D__P__T", "ABCDEFGHIJ", "ABCDEFGH_2", "ABCDEFGH_3",
                                      "YEAR_2"}));
}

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
  EXPECT_EQ(l.records[0], "             10.125     -3");
  EXPECT_EQ(l.records[1], "123456789012342.500" "1000000");
}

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
  };
  for (const auto& c : cases) {
    const MatrixPlan plan = planMatrixTable(parseCsv(c.csv));
    EXPECT_FALSE(plan.layout) << c.csv;
    EXPECT_EQ(plan.refusal, c.refusal) << c.csv;
  }
}

}  // namespace
}  // namespace zephranol
