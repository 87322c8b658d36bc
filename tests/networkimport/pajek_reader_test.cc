// Pajek networks in every form read to the same graph; projects give their
// first network and their partition of years; damaged files are refused
// with the line that is wrong.
#include "networkimport/pajek_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephranol {
namespace {

using Pairs = std::vector<std::pair<unsigned, unsigned>>;

// Links hold indexes counted from 0, while Pajek counts vertices from 1; adding 1 lets the
// expected pairs be written as they stand in the file.
Pairs pairsOf(const CitationGraph& graph) {
  Pairs out;
  for (const Link& link : graph.links) out.emplace_back(link.from + 1, link.to + 1);
  return out;
}

// A line of a list section gives one source and then all its targets, so 1 2 3 under *Arcslist
// means the links 1 to 2 and 1 to 3. The pairs are compared in order, so the reader must keep the
// order of the file, also across two sections.
TEST(PajekReader, EveryFormOfTheSameLinks) {
  const Pairs expected = {{1, 2}, {1, 3}, {2, 3}};
  const struct {
    const char* what;
    std::string bytes;
    std::string form;
    bool undirected;
  } cases[] = {
      {"HistCite's own", "*Vertices 3\r\n1 \"A\"\r\n2 \"B\"\r\n3 \"C\"\r\n*Arcs\r\n1 2\r\n1 3\r\n2 3\r\n",
       "*Arcs", false},
      {"list form, small capitals, LF", "*vertices 3\n*arcslist\n1 2 3\n2 3\n", "*Arcslist", false},
      {"byte-order mark, comments, *Network",
       "\xEF\xBB\xBF% made by hand\n*Network SmallW\n*Vertices 3\n% no labels\n*Arcs\n1 2\n1 3\n2 3\n",
       "*Arcs", false},
      {"weights, coordinates, attributes",
       "*Vertices 3\n 1 \"A B\" 0.1 0.2 0.5 ic Red\n 2 \"C\" 0.3 0.4 0.5\n 3 D\n*Arcs :1 \"cites\"\n"
       "1 2 1.0 c Blue\n1 3 2\n2 3\n",
       "*Arcs", false},
      {"edges", "*Vertices 3\n*Edges\n1 2\n1 3\n2 3\n", "*Edges", true},
      {"edge lists", "*Vertices 3\n*EdgesList\n1 2 3\n2 3\n", "*Edgeslist", true},
      {"two sections", "*Vertices 3\n*Arcs\n1 2\n*Arcslist\n1 3\n2 3\n", "*Arcs and *Arcslist",
       false},
  };
  for (const auto& c : cases) {
    const PajekInput input = readPajekNetwork(c.bytes, "x.net");
    EXPECT_EQ(pairsOf(input.graph), expected) << c.what;
    // The form names the link sections in a fixed spelling whatever the capitals of the file, and
    // joins two of them with "and".
    EXPECT_EQ(input.graph.form, c.form) << c.what;
    ASSERT_EQ(input.graph.papers.size(), 3u) << c.what;
    // The id of a paper is its vertex number as text, even where the file gives no vertex lines.
    EXPECT_EQ(input.graph.papers[2].id, "3") << c.what;
    for (const Link& link : input.graph.links) EXPECT_EQ(link.undirected, c.undirected) << c.what;
  }
}

TEST(PajekReader, LabelsQuotedOrNotInTheirCodePage) {
  const PajekInput utf8 = readPajekNetwork(
      "*Vertices 3\n1 \"M\xC3\x9CLLER H, 1998\" 0.1 0.2\n2 SMITH\n*Arcs\n", "u.net");
  // The comma and the year belong to the quoted label; the coordinates after the closing quote do
  // not.
  EXPECT_EQ(utf8.graph.papers[0].label, "M\xC3\x9CLLER H, 1998");
  EXPECT_EQ(utf8.graph.papers[1].label, "SMITH");
  // Vertex 3 is declared by the count alone, so it exists with an empty label.
  EXPECT_EQ(utf8.graph.papers[2].label, "");
  // Not all UTF-8: Windows-1252, as --export reads it.
  const PajekInput latin = readPajekNetwork("*Vertices 1\n1 \"M\xDCLLER \x93X\x94\"\n", "l.net");
  // The byte DC becomes the two bytes of Ü, and 93 and 94 become curly quotes, which are control
  // codes in Latin-1.
  EXPECT_EQ(latin.graph.papers[0].label, "M\xC3\x9CLLER \xE2\x80\x9CX\xE2\x80\x9D");
}

TEST(PajekReader, NotesWhatItLeavesOut) {
  // The third value on the link line is a weight, and the line under *Clusters belongs to a
  // section that is passed over, so neither may be refused.
  const PajekInput input =
      readPajekNetwork("*Vertices 2\n*Arcs :2 \"r\"\n1 2 3.5\n*Clusters\n1 1\n", "n.net");
  const auto& notes = input.graph.notes;
  ASSERT_EQ(notes.size(), 3u);
  // The notes follow the order in which the file gives cause for them.
  EXPECT_EQ(notes[0], "relation numbers and names of the link sections ignored");
  EXPECT_EQ(notes[1], "link weights and attributes ignored");
  EXPECT_EQ(notes[2], "section *Clusters ignored");
}

// The second network has five vertices and a link of its own, neither of which may leak into the
// first.
TEST(PajekReader, ProjectGivesItsFirstNetworkAndItsYears) {
  const std::string project =
      "*Network first\n*Vertices 3\n*Arcs\n1 2\n"
      "*Network second\n*Vertices 5\n*Arcs\n4 5\n"
      "*Partition clusters\n*Vertices 3\n1\n2\n1\n"
      "*Vector years\n*Vertices 3\n1967.0000\n0\n1970\n"
      "*Partition later years\n*Vertices 3\n1990\n1991\n1992\n";
  const PajekInput input = readPajekNetwork(project, "p.paj");
  EXPECT_EQ(input.graph.papers.size(), 3u);
  EXPECT_EQ(pairsOf(input.graph), (Pairs{{1, 2}}));
  ASSERT_TRUE(input.years);
  // The partition of clusters holds 1, 2 and 1, which are not years, so it is passed over. The
  // vector is the first section that fits, with its 0 read as an unknown year, and the later
  // partition does not replace it.
  EXPECT_EQ(*input.years, (YearColumn{1967, std::nullopt, 1970}));
}

TEST(PajekReader, RefusesWithTheLine) {
  // Vertex numbers run from 1 to the declared count, so both 3 and 0 are refused where *Vertices
  // says 2. The offending text is quoted with control characters escaped, as with the \x1B after
  // x. Where no single line is at fault, as in a file of comments, the message names only the
  // file.
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"1 2\n", "x.net: line 1: neither a vertex nor a link: '1 2'"},
      {"% only a comment\n", "x.net: no *Vertices line: not a Pajek network"},
      {"*Vertices 2\n*Arcs\n1 3\n", "x.net: line 3: a link to vertex 3, which *Vertices 2 does not declare"},
      {"*Vertices 2\n*Arcslist\n1 2 0\n", "x.net: line 3: a link to vertex 0, which *Vertices 2 does not declare"},
      {"*Vertices 2\n*Arcs\n1 x\x1B[2J\n", "x.net: line 3: not a vertex number: 'x\\x1B[2J'"},
      {"*Vertices 2\n*Arcs\n1\n", "x.net: line 3: a link needs two vertices: '1'"},
      {"*Vertices many\n", "x.net: line 1: the *Vertices line gives no count of vertices: 'many'"},
      {"*Vertices 2\n*Matrix\n0 1\n0 0\n", "x.net: line 2: links as a *Matrix: not read; save the network with *Arcs in Pajek"},
      {"*Arcs\n1 2\n", "x.net: line 1: a *Arcs line before *Vertices"},
  };
  for (const auto& c : cases) {
    try {
      readPajekNetwork(c.bytes, "x.net");
      // Reached only when the reader accepted the damaged file; the bytes are printed to tell
      // which case it was.
      ADD_FAILURE() << "read: " << c.bytes;
    } catch (const NetworkInputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(PajekReader, PartitionsOfYears) {
  // A 0 stands for an unknown year and keeps its place, so that the values stay aligned with the
  // vertices.
  EXPECT_EQ(readYearPartition("*Partition y\r\n*Vertices 3\r\n1998\r\n0\r\n2001\r\n", "y.clu"),
            (YearColumn{1998, std::nullopt, 2001}));
  // Unlike in a project, where a partition of other numbers is passed over, a file given as years
  // is refused when a value is not a year. Too few values are refused as well, since the years
  // could not be assigned to their vertices.
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"*Vertices 2\n1998\n3\n", "y.clu: line 3: '3' is not a year"},
      {"*Vertices 3\n1998\n1999\n", "y.clu: *Vertices 3 but 2 values"},
      {"1998\n", "y.clu: no *Vertices line: not a partition of years"},
  };
  for (const auto& c : cases) {
    try {
      readYearPartition(c.bytes, "y.clu");
      ADD_FAILURE() << "read: " << c.bytes;
    } catch (const NetworkInputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zephranol
