// Scopus's CSV export read into records: columns by their header, quoted
// fields, both ways of writing authors, the references apart.
#include "networkimport/scopus_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "networkimport/citation_graph.h"

namespace zephranol {
namespace {

// The first row has an abbreviated source title and authors as surname and initials without a
// comma; the second has the comma, semicolons between authors, and most fields empty.
TEST(ScopusReader, RecordsByTheHeader) {
  const std::string csv =
      "\xEF\xBB\xBF\"Authors\",\"Author(s) ID\",\"Title\",\"Year\",\"Source title\",\"Volume\","
      "\"Issue\",\"Page start\",\"Page end\",\"Cited by\",\"DOI\",\"References\","
      "\"Abbreviated Source Title\",\"EID\"\r\n"
      "\"Thompson E., Varela F.J.\",\"1;2\",\"Radical embodiment, \"\"neural\"\" dynamics\","
      "\"2001\",\"Trends in Cognitive Sciences\",\"5\",\"10\",\"418\",\"425\",\"812\","
      "\"10.1016/S1364-6613(00)01750-2\",\"Varela, F.J., (1991) The Embodied Mind; Thompson, E., "
      "Mind (2001) J. Consc. Stud., 8, pp. 1-5\",\"Trends Cogn. Sci.\",\"2-s2.0-0035478343\"\r\n"
      "\"Varela, F.J.; Thompson, E.\",\"\",\"Second\",\"\",\"Some Very Long Source Title Of A "
      "Journal\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"2-s2.0-2\"\r\n";
  ASSERT_TRUE(isScopusCsv(csv));
  const auto records = readScopusCsv(csv, "scopus.csv");
  ASSERT_EQ(records.size(), 2u);
  const ExportRecord& r = records[0];
  EXPECT_EQ(r.id, "2-s2.0-0035478343");
  EXPECT_EQ(r.firstAuthor.surname, "Thompson");
  EXPECT_EQ(r.firstAuthor.initials, "E");
  EXPECT_EQ(r.year, 2001);
  // The abbreviated title is preferred to the full one and loses its full stops.
  EXPECT_EQ(r.source, "TRENDS COGN SCI");
  EXPECT_EQ(r.volume, "5");
  // Only the first page is kept, as the references are matched by it.
  EXPECT_EQ(r.page, "418");
  EXPECT_EQ(r.doi, "10.1016/S1364-6613(00)01750-2");
  EXPECT_EQ(r.title, "Radical embodiment, \"neural\" dynamics");
  EXPECT_EQ(r.timesCited, 812);
  // References are split at semicolons alone; the commas within each belong to it.
  EXPECT_EQ(r.references, (std::vector<std::string>{
                              "Varela, F.J., (1991) The Embodied Mind",
                              "Thompson, E., Mind (2001) J. Consc. Stud., 8, pp. 1-5"}));
  // Authors as Scopus writes them lately; no abbreviation: the source title
  // in capitals, cut as J9 is; no year.
  EXPECT_EQ(records[1].firstAuthor.surname, "Varela");
  // The full stops between initials go, so F.J. becomes FJ.
  EXPECT_EQ(records[1].firstAuthor.initials, "FJ");
  // The cut falls after 29 characters, here in the middle of the word Of.
  EXPECT_EQ(records[1].source, "SOME VERY LONG SOURCE TITLE O");
  // An empty year does not refuse the row; the record is kept with its year unset.
  EXPECT_FALSE(records[1].year);
  EXPECT_FALSE(records[1].timesCited);
}

TEST(ScopusReader, OnlyAScopusHeader) {
  EXPECT_TRUE(isScopusCsv("Authors,Title,Year,EID\n"));
  // This header differs from the accepted one only by the missing EID, so that column decides.
  EXPECT_FALSE(isScopusCsv("Authors,Title,Year\n"));
  EXPECT_FALSE(isScopusCsv("id,label,year\n"));
  // The reader checks the header itself and does not rely on the caller having asked isScopusCsv.
  EXPECT_THROW(readScopusCsv("id,label\n", "x.csv"), NetworkInputError);
}

}  // namespace
}  // namespace zephranol
