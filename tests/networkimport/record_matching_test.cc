// The records of an export made a citation graph: labels, every rule of a
// match, records dropped and left out, and the counts the closing line
// gives.
#include "networkimport/record_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephranol {
namespace {

// Builds a record with fixed initials A and source J TEST, so a case states only what it varies.
// The strings are positional, in the order volume, page, DOI, and a swap of two would still
// compile.
ExportRecord record(std::string id, std::string surname, std::optional<int> year,
                    std::string volume, std::string page, std::string doi,
                    std::vector<std::string> references = {}) {
  ExportRecord r;
  r.id = std::move(id);
  r.firstAuthor = {std::move(surname), "A"};
  r.year = year;
  r.source = "J TEST";
  r.volume = std::move(volume);
  r.page = std::move(page);
  r.doi = std::move(doi);
  r.references = std::move(references);
  return r;
}

using Links = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Gives the links as pairs of indexes counted from 0, citing paper first, and checks on the way
// that none is undirected, since a reference always has a direction.
Links linksOf(const CitationGraph& graph) {
  Links out;
  for (const Link& link : graph.links) {
    EXPECT_FALSE(link.undirected);
    out.emplace_back(link.from, link.to);
  }
  return out;
}

// Each part that is empty is left out together with its comma and letter. The page keeps its own
// letters, as in Pe123, the comma and full stop of a surname go while its apostrophe and hyphen
// stay, and capitals reach beyond ASCII, so ü becomes Ü.
TEST(RecordMatching, LabelsAsHistCiteWroteThem) {
  const struct {
    ExportRecord record;
    const char* label;
  } cases[] = {
      {record("1", "Thompson", 2001, "8", "1", ""), "THOMPSON A, 2001, J TEST, V8, P1"},
      {record("1", "Thompson", 2001, "", "", ""), "THOMPSON A, 2001, J TEST"},
      {record("1", "Thompson", 2001, "", "e123", ""), "THOMPSON A, 2001, J TEST, Pe123"},
      {record("1", "O'Neil-Smith, Jr.", 2001, "8", "", ""), "O'NEIL-SMITH JR A, 2001, J TEST, V8"},
      {record("1", "M\xC3\xBCller", 1999, "2", "3", ""), "M\xC3\x9CLLER A, 1999, J TEST, V2, P3"},
      {record("1", "", 2001, "8", "1", ""), "[ANONYMOUS] A, 2001, J TEST, V8, P1"},
  };
  for (const auto& c : cases) EXPECT_EQ(recordLabel(c.record), c.label);
  ExportRecord bare = record("1", "[Anonymous]", 2001, "", "", "");
  // With the initials and the source cleared, the label shrinks to name and year. The surname
  // [Anonymous] comes out just as an empty one does above.
  bare.firstAuthor.initials.clear();
  bare.source.clear();
  EXPECT_EQ(recordLabel(bare), "[ANONYMOUS], 2001");
}

// A reference is tried by its DOI first, then by a key of author with initial, year, volume and
// page. The DOI wins even where all else differs, as with Else E, 1980. The key needs both volume
// and page, ignores the source, and compares surnames without case, spaces or hyphens, so de Lorme
// Vance equals DELORME-VANCE. Two DOIs that differ rule the key out, but a DOI on the reference
// alone does not.
TEST(RecordMatching, EveryRuleOfAMatch) {
  const struct {
    const char* what;
    std::vector<ExportRecord> records;
    ExportSource source;
    // Pairs of citing and cited index in the list of records, so {1, 0} says that the second
    // record cites the first.
    Links links;
    // These count matched references, not arcs. In the case of two references to one record, three
    // references match, one by DOI and two by the key, but only two arcs result. Self-citations
    // are counted apart and add to neither of the other two.
    std::size_t byDoi, byKey, self;
  } cases[] = {
      {"DOI, without case",
       {record("1", "Old", 1990, "1", "1", "10.1/OLD"),
        record("2", "New", 2000, "2", "2", "", {"Else E, 1980, X, V9, P9, DOI 10.1/old"})},
       ExportSource::WebOfScience, {{1, 0}}, 1, 0, 0},
      {"doubled DOI prefix",
       {record("1", "Old", 1990, "1", "1", "10.1/old"),
        record("2", "New", 2000, "2", "2", "", {"Old A, 1990, X, DOI DOI 10.1/old"})},
       ExportSource::WebOfScience, {{1, 0}}, 1, 0, 0},
      {"bracketed DOIs, any of them",
       {record("1", "Old", 1990, "1", "1", "10.1/b"),
        record("2", "New", 2000, "2", "2", "", {"Old A, 1990, X, DOI [10.1/a, 10.1/B]"})},
       ExportSource::WebOfScience, {{1, 0}}, 1, 0, 0},
      {"author, year, volume and page",
       {record("1", "de Lorme Vance", 1965, "149", "510", ""),
        record("2", "New", 2000, "2", "2", "", {"DELORME-VANCE A, 1965, SCIENCE, V149, P510"})},
       ExportSource::WebOfScience, {{1, 0}}, 0, 1, 0},
      {"the key where only the reference has a DOI",
       {record("1", "Old", 1990, "1", "7", ""),
        record("2", "New", 2000, "2", "2", "", {"Old A, 1990, X, V1, P7, DOI 10.1/x"})},
       ExportSource::WebOfScience, {{1, 0}}, 0, 1, 0},
      {"two different DOIs: no match by the key",
       {record("1", "Old", 1990, "1", "7", "10.1/y"),
        record("2", "New", 2000, "2", "2", "", {"Old A, 1990, X, V1, P7, DOI 10.1/x"})},
       ExportSource::WebOfScience, {}, 0, 0, 0},
      {"a volume missing",
       {record("1", "Old", 1990, "", "7", ""),
        record("2", "New", 2000, "2", "2", "", {"Old A, 1990, X, P7"})},
       ExportSource::WebOfScience, {}, 0, 0, 0},
      {"a page missing",
       {record("1", "Old", 1990, "1", "", ""),
        record("2", "New", 2000, "2", "2", "", {"Old A, 1990, X, V1"})},
       ExportSource::WebOfScience, {}, 0, 0, 0},
      {"another initial, another year, another page",
       {record("1", "Old", 1990, "1", "7", ""),
        record("2", "New", 2000, "2", "2", "",
               {"Old B, 1990, X, V1, P7", "Old A, 1991, X, V1, P7", "Old A, 1990, X, V1, P8"})},
       ExportSource::WebOfScience, {}, 0, 0, 0},
      {"a self-citation, by DOI and by the key",
       {record("1", "Self", 1990, "1", "7", "10.1/self", {"Self A, 1990, X, DOI 10.1/self"}),
        record("2", "Self", 1991, "2", "8", "", {"Self A, 1991, X, V2, P8"})},
       ExportSource::WebOfScience, {}, 0, 0, 2},
      {"two references to one record, one arc; arcs to later papers kept",
       {record("1", "Old", 1990, "1", "7", "10.1/old",
               {"New A, 2000, X, V2, P2"}),
        record("2", "New", 2000, "2", "2", "",
               {"Old A, 1990, X, V1, P7", "Old A, 1990, X, DOI 10.1/old"})},
       ExportSource::WebOfScience, {{0, 1}, {1, 0}}, 1, 2, 0},
      {"Scopus references",
       {record("1", "Thompson", 2001, "5", "418", ""),
        record("2", "Varela", 1991, "", "", "10.7551/mitpress/6730.001.0001"),
        record("3", "New", 2010, "1", "1", "",
               {"Thompson, A., Varela, F.J., Radical embodiment (2001) Trends in Cognitive "
                "Sciences, 5 (10), pp. 418-425.",
                "Varela, A., (1991) The Embodied Mind, DOI: 10.7551/MITPRESS/6730.001.0001"})},
       ExportSource::Scopus, {{2, 0}, {2, 1}}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    const ExportNetwork network = matchRecords(c.records, c.source);
    // In the Scopus case, 5 (10), pp. 418-425 has to yield volume 5 and page 418, without the
    // issue and the last page, to meet the key of the first record.
    EXPECT_EQ(linksOf(network.graph), c.links) << c.what;
    EXPECT_EQ(network.counts.byDoi, c.byDoi) << c.what;
    EXPECT_EQ(network.counts.byKey, c.byKey) << c.what;
    EXPECT_EQ(network.counts.selfCitations, c.self) << c.what;
    // Holds also for the cases without a single link: the direction is known from the records and
    // never has to be worked out from the years.
    EXPECT_TRUE(network.graph.citingToCited);
  }
}

// Six records go in; one repeats an id and one has no year, which leaves four papers.
TEST(RecordMatching, DuplicatesDroppedAndRecordsWithoutAYearLeftOut) {
  std::vector<ExportRecord> records = {
      record("WOS:1", "Old", 1990, "1", "7", ""),
      record("WOS:2", "Undated", std::nullopt, "1", "8", ""),
      record("WOS:3", "New", 2000, "2", "2", "", {"Old A, 1990, X, V1, P7", "Undated A, 1990, X, V1, P8"}),
      // The second batch repeats a record, with its references.
      record("WOS:3", "New", 2000, "2", "2", "", {"Old A, 1990, X, V1, P7"}),
      record("", "Anon", 1995, "3", "3", ""),
      record("", "Anon", 1995, "3", "3", ""),
  };
  // Only the first record gets a title and a citation count, so a shift between papers and records
  // would show in the checks below.
  records[0].title = "Old paper";
  records[0].timesCited = 40;
  const ExportNetwork network = matchRecords(records, ExportSource::WebOfScience);
  EXPECT_EQ(network.counts.records, 6u);
  EXPECT_EQ(network.counts.duplicates, 1u);  // records without an id are all kept
  EXPECT_EQ(network.counts.withoutYear, 1u);
  ASSERT_EQ(network.graph.papers.size(), 4u);
  // WOS:2 is left out before the papers are numbered, so WOS:3 moves up to index 1 and its link
  // reads {1, 0}.
  EXPECT_EQ(network.graph.papers[1].id, "WOS:3");
  EXPECT_EQ(network.graph.papers[0].label, "OLD A, 1990, J TEST, V1, P7");
  EXPECT_EQ(linksOf(network.graph), (Links{{1, 0}}));
  // The repeated WOS:3 brings its reference along, but a dropped record adds nothing to the
  // counts. The reference to the undated paper matches nothing, as that paper is not in the graph.
  EXPECT_EQ(network.counts.byKey, 1u);
  // One record for each paper, in the same order, which papers.csv relies on when it writes both
  // in one row.
  ASSERT_EQ(network.graph.records.size(), 4u);
  EXPECT_EQ(network.graph.records[0].title, "Old paper");
  EXPECT_EQ(network.graph.records[0].timesCited, 40);
  EXPECT_EQ(network.graph.form, "Web of Science");
}

}  // namespace
}  // namespace zephranol
