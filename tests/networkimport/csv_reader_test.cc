// CSV edge lists and lists of papers: columns found by their header names
// under any separator, quoted fields, papers named only by the edges.
#include "networkimport/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephranol {
namespace {

// Each case goes through csvKindOf, and only those expected to be edge lists go on to
// readCsvEdges. The empty list of papers passed there means that every paper has to come from the
// edges themselves. The three edge lists differ in separator, column order and byte-order mark but
// state the same single link from b to a, so one set of checks serves them all.
TEST(CsvReader, EdgeListsByTheirHeaders) {
  const struct {
    std::string bytes;
    CsvKind kind;
  } cases[] = {
      {"citing,cited\r\nb,a\r\n", CsvKind::Edges},
      {"\xEF\xBB\xBFSource;Target;Weight\nb;a;1\n", CsvKind::Edges},
      {"weight\tto\tfrom\n1\ta\tb\n", CsvKind::Edges},
      {"\"id\",\"label\",\"year\"\n", CsvKind::Papers},
      {"a,b\n1,2\n", CsvKind::NotCsv},
      {"*Vertices 2\n", CsvKind::NotCsv},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvKindOf(c.bytes), c.kind) << c.bytes;
    if (c.kind != CsvKind::Edges) continue;
    const CitationGraph graph = readCsvEdges(c.bytes, "e.csv", {});
    ASSERT_EQ(graph.papers.size(), 2u) << c.bytes;
    // The citing paper of a row is numbered before the cited one whatever the column order: in the
    // tab-separated case the row reads 1, a, b under weight, to, from, and b still comes first.
    EXPECT_EQ(graph.papers[0].id, "b");
    EXPECT_EQ(graph.papers[1].label, "a");
    ASSERT_EQ(graph.links.size(), 1u);
    EXPECT_EQ(graph.links[0].from, 0u);
    EXPECT_EQ(graph.links[0].to, 1u);
  }
}

TEST(CsvReader, PapersGiveOrderLabelsAndYears) {
  const std::vector<Paper> papers = readCsvPapers(
      "id,title,year\n"
      "w1,\"SMITH, J \"\"ON\"\" NETWORKS\",1998\n"
      "w2,PLAIN,2001-03-01\n"
      "\n"
      "w3,NO YEAR,\n",
      "p.csv");
  // The blank line before w3 must not count as a paper.
  ASSERT_EQ(papers.size(), 3u);
  EXPECT_EQ(papers[0].label, "SMITH, J \"ON\" NETWORKS");
  EXPECT_EQ(papers[0].year, 1998);
  EXPECT_EQ(papers[1].year, 2001);
  // An empty year field is accepted and leaves the year unset.
  EXPECT_FALSE(papers[2].year);

  const CitationGraph graph = readCsvEdges("citing,cited\nw2,w1\nw9,w1\n", "e.csv", papers);
  ASSERT_EQ(graph.papers.size(), 4u);
  // The papers given keep places 0 to 2 in their own order, so w9, named only by an edge, is
  // appended at 3.
  EXPECT_EQ(graph.papers[3].id, "w9");
  EXPECT_EQ(graph.links[1].from, 3u);
  EXPECT_EQ(graph.notes.back(), "1 papers named only in the edges, without label or year");
}

TEST(CsvReader, Refusals) {
  EXPECT_THROW(readCsvPapers("id,label\nw1,A\nw1,B\n", "p.csv"), NetworkInputError);
  EXPECT_THROW(readCsvPapers("label\nA\n", "p.csv"), NetworkInputError);
  try {
    readCsvEdges("citing,cited\na,b\n,b\n", "e.csv", {});
    ADD_FAILURE();
  } catch (const NetworkInputError& e) {
    EXPECT_STREQ(e.what(), "e.csv: line 3: an edge without both its papers");
  }
}

}  // namespace
}  // namespace zephranol
