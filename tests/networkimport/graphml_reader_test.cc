// GraphML as networkx, igraph and Gephi write it: keys, labels, years,
// direction; damaged XML refused with its line.
#include "networkimport/graphml_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zephranol {
namespace {

// The keys are declared out of order, and two of them are named year, one for nodes and one for
// edges. A reader that looked at the attribute name alone could take the edge's 1900 for a paper's
// year.
constexpr const char* kNetworkx = R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d1" for="node" attr.name="year" attr.type="long" />
  <key id="d0" for="node" attr.name="label" attr.type="string" />
  <key id="d2" for="edge" attr.name="year" attr.type="long" />
  <graph edgedefault="directed">
    <node id="0"><data key="d0">MILGRAM S</data><data key="d1">1967</data></node>
    <node id="1"><data key="d0">TRAVERS &amp; MILGRAM</data><data key="d1">1969</data></node>
    <edge source="0" target="1"><data key="d2">1900</data></edge>
  </graph>
</graphml>
)";

// igraph: the label under "name", a date; Gephi: an undirected graph whose
// keys are named like their attributes.
constexpr const char* kIgraph = R"(<?xml version="1.0" encoding="UTF-8"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
<key id="v_name" for="node" attr.name="name" attr.type="string"/>
<key id="v_date" for="node" attr.name="Date" attr.type="string"/>
<graph id="G" edgedefault="undirected">
<node id="n0"><data key="v_name">A</data><data key="v_date">1990-05-01</data></node>
<node id="n1"><data key="v_name">B</data><data key="v_date">unknown</data></node>
<edge source="n1" target="n0" directed="true"/>
<edge source="n0" target="n1"/>
</graph>
</graphml>
)";

TEST(GraphmlReader, NetworkxIgraphGephi) {
  // Reading GraphML depends on expat, so a build without it skips the test instead of failing.
  if (!graphmlBuiltIn()) GTEST_SKIP() << "built without expat";
  const CitationGraph nx = readGraphml(kNetworkx, "n.graphml");
  ASSERT_EQ(nx.papers.size(), 2u);
  // The entity &amp; has to arrive as a plain ampersand.
  EXPECT_EQ(nx.papers[1].label, "TRAVERS & MILGRAM");
  // The year is found through key d1, whose attr.name is year; the id of the key says nothing
  // about its meaning.
  EXPECT_EQ(nx.papers[0].year, 1967);
  ASSERT_EQ(nx.links.size(), 1u);
  EXPECT_FALSE(nx.links[0].undirected);
  EXPECT_EQ(nx.form, "GraphML");

  const CitationGraph ig = readGraphml(kIgraph, "i.graphml");
  EXPECT_EQ(ig.papers[0].label, "A");
  // The attribute is called Date, with a capital, and holds 1990-05-01, of which only the year is
  // kept.
  EXPECT_EQ(ig.papers[0].year, 1990);
  // A date that cannot be read as a year leaves the paper without one and does not refuse the
  // file.
  EXPECT_FALSE(ig.papers[1].year);
  ASSERT_EQ(ig.links.size(), 2u);
  // The graph is undirected by default, but this edge says directed="true" for itself, which
  // overrides the default; the next edge has no such attribute and stays undirected.
  EXPECT_FALSE(ig.links[0].undirected);
  EXPECT_TRUE(ig.links[1].undirected);
  EXPECT_EQ(ig.notes.size(), 1u);

  // Without a label attribute the id names the paper.
  const CitationGraph bare =
      readGraphml("<graphml><graph><node id=\"x\"/></graph></graphml>", "b.graphml");
  EXPECT_EQ(bare.papers[0].label, "x");
}

TEST(GraphmlReader, Refusals) {
  if (!graphmlBuiltIn()) GTEST_SKIP() << "built without expat";
  // The first and last messages name a line, the other two only the file. In the third case the
  // tab is written as a character reference because XML turns a literal tab in an attribute into a
  // space; the message then shows it escaped as \x09.
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"<graphml>\n<graph>\n<node id=\"a\">\n</graph>", "g.graphml: line 4: mismatched tag"},
      {"<graphml/>", "g.graphml: GraphML without a <graph>"},
      {"<graphml><graph><node id=\"a\"/><edge source=\"a\" target=\"b&#9;\"/></graph></graphml>",
       "g.graphml: an edge to node 'b\\x09', which no <node> declares"},
      {"<graphml><graph><node id=\"a\"/><node id=\"a\"/></graph></graphml>",
       "g.graphml: line 1: node 'a' declared twice"},
  };
  for (const auto& c : cases) {
    try {
      readGraphml(c.bytes, "g.graphml");
      // Reached only when the damaged input was read without an exception.
      ADD_FAILURE() << c.bytes;
    } catch (const NetworkInputError& e) {
      // The whole text is compared, so any change in the wording of a refusal has to be made here
      // as well.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zephranol
