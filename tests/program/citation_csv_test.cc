// citations.csv: the header, a direct and a revised arc, and fields quoted
// as RFC 4180 has it.
#include "program/citation_csv.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

TEST(CitationCsv, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string text, field;
  } cases[] = {
      {"PLAIN 1998", "PLAIN 1998"},
      {"", ""},
      {"SMITH, A", "\"SMITH, A\""},
      {"O\"BRIEN \"X\"", "\"O\"\"BRIEN \"\"X\"\"\""},
      {"A\rB", "\"A\rB\""},
      {"A\nB", "\"A\nB\""},
      {"'APOSTROPHE' ; <&>", "'APOSTROPHE' ; <&>"},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

// Cells a spreadsheet would run as a formula are text, a single quote put
// before them inside double quotes; numbers stay numbers, negative ones too.
TEST(CitationCsv, FormulaLikeTextsAreQuotedAsText) {
  const struct {
    std::string text, field;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1+2", "\"'+1+2\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tTAB", "\"'\tTAB\""},
      {"\rCR", "\"'\rCR\""},
      {"PLAIN = 1998", "PLAIN = 1998"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvTextField(c.text), c.field) << c.text;

  RunResults r;
  r.nodes = {{1, "=1+2 1998"}, {2, "-LABEL"}};
  r.arcs = {{2, 1, "-1.50000000", true, 3, "=cmd|' /C calc'!A0", "@x"}};
  EXPECT_EQ(citationsCsv(r, LabelBytes::Utf8),
            "citing,cited,citing_label,cited_label,value,revised,via,first_leg,second_leg,"
            "citing_year,cited_year\r\n"
            "2,1,\"'-LABEL\",\"'=1+2 1998\",-1.50000000,true,3,\"'=cmd|' /C calc'!A0\",\"'@x\",,"
            "1998\r\n");
}

TEST(CitationCsv, OneRowPerArc) {
  RunResults r;
  r.nodes = {{1, "O\"BRIEN, 1998"}, {2, "M\xdcLLER"}, {3, "C"}};
  r.arcs = {{2, 1, "1.00000000", false, 0, "", ""},
            {3, 1, "10.00000000", true, 2, "2.00000000", "1.00000000"}};
  EXPECT_EQ(citationsCsv(r, LabelBytes::Windows1252),
            "citing,cited,citing_label,cited_label,value,revised,via,first_leg,second_leg,"
            "citing_year,cited_year\r\n"
            "2,1,M\xc3\x9cLLER,\"O\"\"BRIEN, 1998\",1.00000000,false,,,,,1998\r\n"
            "3,1,C,\"O\"\"BRIEN, 1998\",10.00000000,true,2,2.00000000,1.00000000,,1998\r\n");
}

TEST(CitationCsv, ValueTextsOfReportsChangedByHandStayUtf8) {
  // A run writes plain numbers; bytes that are no UTF-8 are read as a
  // label's would be, whatever the labels are.
  RunResults r;
  r.nodes = {{1, "A"}, {2, "B"}};
  r.arcs = {{2, 1, "1.0\xcc", true, 1, "2.\xcf", "\x01"}};
  EXPECT_EQ(citationsCsv(r, LabelBytes::Utf8),
            "citing,cited,citing_label,cited_label,value,revised,via,first_leg,second_leg,"
            "citing_year,cited_year\r\n"
            "2,1,B,A,1.0\xc3\x8c,true,1,2.\xc3\x8f,\xef\xbf\xbd,,\r\n");
}

}  // namespace
}  // namespace zephranol
