// histcite.net and papers.csv as bytes: HistCite's form, labels that carry
// their year, labels a run would misread, fields CSV must quote.
#include "networkimport/network_files.h"

#include <gtest/gtest.h>

#include <string>

#include "console/label_text.h"

namespace zephranol {
namespace {

// The year is appended only where the label does not already carry it, and an empty label falls
// back to the id, as in 17, 1967. Double quotes become single ones because the label itself is
// written between double quotes. An asterisk is dropped where it begins a word, while the one that
// ends Edges* stays.
TEST(NetworkFiles, LabelsCarryTheirYearAndNothingARunMisreads) {
  const struct {
    Paper paper;
    std::string written;
  } cases[] = {
      {{"1", "MILGRAM S", 1967}, "MILGRAM S, 1967"},
      {{"1", "MILGRAM S, 1967, PSYCHOL TODAY, V1, P60", 1967},
       "MILGRAM S, 1967, PSYCHOL TODAY, V1, P60"},
      {{"1", "MILGRAM S", std::nullopt}, "MILGRAM S"},
      {{"17", "", 1967}, "17, 1967"},
      {{"1", "THE \"SMALL\" WORLD", std::nullopt}, "THE 'SMALL' WORLD"},
      {{"1", "ON *ARCS AND *Edges*", std::nullopt}, "ON ARCS AND Edges*"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writtenLabel(c.paper), c.written);
    if (c.paper.year) {
      // Reading the year back from the written label must give the paper's own year, so
      // writtenLabel and labelYear have to change together.
      EXPECT_EQ(labelYear(writtenLabel(c.paper)), c.paper.year);
    }
  }
  // A long label is cut at a whole character, its year kept.
  std::string longLabel;
  for (int i = 0; i < 200; ++i) longLabel += "\xC3\x89";  // É
  const std::string written = writtenLabel({"1", longLabel, 2001});
  // The line also holds the vertex number, a space, two quotes and the line end, so ten bytes are
  // kept free for them.
  EXPECT_LE(written.size() + 10, kRunLineBytes);
  EXPECT_TRUE(written.ends_with("\xC3\x89, 2001"));
  // Each letter here takes two bytes, and a cut between them would leave invalid UTF-8.
  EXPECT_TRUE(isValidUtf8(written));
}

TEST(NetworkFiles, BothFilesInTheirForm) {
  CitationGraph graph;
  graph.papers = {{"a", "LATER, X", 1999}, {"b", "EARLIER", 1990}, {"c", "LEFT OUT", 1995}};
  ShapedNetwork shaped;
  // Place i of order holds the input index of the paper numbered i + 1: b becomes 1, a becomes 2,
  // and c, which is absent, is left out of both files.
  shaped.order = {1, 0};
  // Arcs use the new numbers, counted from 1.
  shaped.arcs = {{2, 1}};
  shaped.citationsKept = {1, 0};
  // This list follows the input order, unlike citationsKept, which follows the new numbers. The 2
  // at index 1 belongs to b and so appears in row 1 of papers.csv.
  shaped.citationsInput = {0, 2, 0};
  EXPECT_EQ(histciteNetBytes(graph, shaped),
            "*Vertices 2\r\n1 \"EARLIER, 1990\"\r\n2 \"LATER, X, 1999\"\r\n*Arcs\r\n2 1\r\n");
  EXPECT_EQ(papersCsvBytes(graph, shaped),
            "number,id,label,year,citations_kept,citations_input\r\n"
            "1,b,\"EARLIER, 1990\",1990,1,2\r\n"
            "2,a,\"LATER, X, 1999\",1999,0,0\r\n");
}

TEST(NetworkFiles, PapersOfAnExportCarryTheirRecords) {
  CitationGraph graph;
  graph.papers = {{"WOS:2", "NEW A, 2000, J TEST", 2000}, {"WOS:1", "OLD A, 1990, J TEST", 1990}};
  // Records stand in the same order as the papers. Having them adds the columns doi, title and
  // times_cited, and a value that is absent leaves its field empty.
  graph.records = {{"10.1/new", "A title, with \"quotes\"", 7}, {"", "Old", std::nullopt}};
  ShapedNetwork shaped;
  shaped.order = {1, 0};
  shaped.arcs = {{2, 1}};
  shaped.citationsKept = {1, 0};
  shaped.citationsInput = {0, 1};
  EXPECT_EQ(papersCsvBytes(graph, shaped),
            "number,id,label,year,citations_kept,citations_input,doi,title,times_cited\r\n"
            "1,WOS:1,\"OLD A, 1990, J TEST\",1990,1,1,,Old,\r\n"
            "2,WOS:2,\"NEW A, 2000, J TEST\",2000,0,0,10.1/new,\"A title, with \"\"quotes\"\"\",7\r\n");
}

}  // namespace
}  // namespace zephranol
