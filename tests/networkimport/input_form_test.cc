// The form of an input found from its content alone, and the text of the
// input made safe to show.
#include "networkimport/input_form.h"

#include <gtest/gtest.h>

#include <string>

#include "networkimport/input_text.h"

namespace zephranol {
namespace {

// The cases that look alike matter most. A *Vertices line followed by bare numbers is a partition,
// while numbered labels or a link section make a network, and a project holding both counts as a
// network even when the partition comes first. A header with id, title and year stays a list of
// papers, since the Scopus cases also carry an EID column.
TEST(InputForm, FromTheContent) {
  const struct {
    std::string bytes;
    InputForm form;
  } cases[] = {
      {"*Vertices 2\r\n1 \"A\"\r\n*Arcs\r\n", InputForm::PajekNetwork},
      {"\xEF\xBB\xBF% c\n*network x\n", InputForm::PajekNetwork},
      {"*Partition y\n*Vertices 2\n1990\n1991\n", InputForm::PajekPartition},
      {"*Vertices 2\n1990\n1991\n", InputForm::PajekPartition},
      {"*Partition y\n*Vertices 1\n1\n*Network n\n*Vertices 1\n", InputForm::PajekNetwork},
      {"  <?xml version=\"1.0\"?>\n<graphml>", InputForm::Graphml},
      {"source,target\n", InputForm::CsvEdges},
      {"id;label;year\n", InputForm::CsvPapers},
      {"FN Clarivate Analytics Web of Science\r\nVR 1.0\r\nPT J\r\n", InputForm::WosPlainText},
      {"\xEF\xBB\xBF" "FN Thomson Reuters Web of Science\nVR 1.0\n", InputForm::WosPlainText},
      {"PT\tAU\tBA\tTI\tUT\t\r\nJ\tA, B\t\tT\tWOS:1\t\r\n", InputForm::WosTabDelimited},
      {"\xEF\xBB\xBF\"Authors\",\"Title\",\"Year\",\"Source title\",\"EID\"\n",
       InputForm::ScopusCsv},
      {"Authors,Author full names,Author(s) ID,Title,Year,EID\n", InputForm::ScopusCsv},
      // A list of papers whose header happens to name a title and a year.
      {"id,title,year\n", InputForm::CsvPapers},
      {"1 2\n2 3\n", InputForm::Unknown},
      {"", InputForm::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(inputFormOf(c.bytes), c.form) << c.bytes;
}

TEST(InputText, ShownTextEscapesAndCuts) {
  // The tab is escaped like the other control characters, so the shown text stays on one line.
  EXPECT_EQ(shownText("a\x1B[31mb\x7F\tc"), "a\\x1B[31mb\\x7F\\x09c");
  // The limit counts the text kept, here 5 characters; the three dots come on top of it.
  EXPECT_EQ(shownText(std::string(100, 'x'), 5), "xxxxx...");
}

// A year may stand alone, with a zero fraction, or at either end of a date. A real fraction such
// as 1967.5 and numbers out of range such as 3 and 3000 give no year.
TEST(InputText, YearValues) {
  const struct {
    const char* text;
    std::optional<int> year;
  } cases[] = {{"1967", 1967},         {" 1967.0000 ", 1967}, {"1967-05-01", 1967},
               {"05/01/1967", 1967},   {"1967.5", std::nullopt}, {"3", std::nullopt},
               {"3000", std::nullopt}, {"", std::nullopt},       {"unknown", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(yearValue(c.text), c.year) << c.text;
}

TEST(InputText, LinesOfEitherEnd) {
  // The literal is split after the byte-order mark because a hex escape takes in every hex digit
  // that follows, and the letter a is one.
  LineWalk lines("\xEF\xBB\xBF" "a\r\nb\n\nc");
  std::string seen;
  while (const auto line = lines.next()) seen += std::string(*line) + "|";
  // The blank line comes back as an empty string, not as the end, and the last line counts
  // although no line break closes it.
  EXPECT_EQ(seen, "a|b||c|");
  EXPECT_EQ(lines.number(), 4u);
}

}  // namespace
}  // namespace zephranol
