// citations.graphml: escaping, the number test for typed values, and the
// nodes and edges of a small network.
#include "program/citation_graphml.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

// Checks the GraphML writer from its parts upwards: the escaping of text, the test that decides
// whether a value may be written as a number, then a whole document built from three nodes and
// three arcs. The document is searched for fragments rather than compared whole, so the order of
// attributes and data elements inside a fragment matters.
TEST(CitationGraphml, EscapesWhatXmlReserves) {
  // A carriage return is written as a character reference because an XML parser would turn a bare
  // one into a line feed.
  EXPECT_EQ(xmlEscaped("a<b>&\"c\" 'd'\re"), "a&lt;b&gt;&amp;&quot;c&quot; &apos;d&apos;&#13;e");
  EXPECT_EQ(xmlEscaped("\xc3\x9c plain"), "\xc3\x9c plain");
}

TEST(CitationGraphml, TypedValuesAreNumbers) {
  for (const char* yes : {"0", "0.00000000", "438.90242476", "-10.5", "12"}) {
    EXPECT_TRUE(isPlainNumber(yes)) << yes;
  }
  // Digits are needed on both sides of a point, and exponents, decimal commas and rows of
  // asterisks are refused.
  for (const char* no : {"", "-", "*******", "1.", ".5", "1e5", "1,5", "--1", "nan"}) {
    EXPECT_FALSE(isPlainNumber(no)) << no;
  }
}

TEST(CitationGraphml, NodesThenEdgesWithTheirData) {
  RunResults r;
  r.nodes = {{1, "A <&> \"B\""}, {2, "M\xdcLLER"}, {3, ""}};
  r.arcs = {{2, 1, "1.00000000", false, 0, "", ""},
            {3, 1, "10.00000000", true, 2, "2.00000000", "1.00000000"},
            {3, 2, "*******", false, 0, "", ""}};
  const std::string g = citationsGraphml(r, LabelBytes::Windows1252);
  EXPECT_TRUE(g.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml "));
  EXPECT_TRUE(g.ends_with("  </graph>\n</graphml>\n"));
  // Every key the data use is declared, before the graph.
  const std::size_t graph = g.find("<graph ");
  for (const char* key : {"label", "number", "value", "revised", "via", "first_leg",
                          "second_leg"}) {
    const std::size_t declared = g.find(std::string("<key id=\"") + key + "\"");
    // A key that is not declared gives npos, the largest size_t, so it fails this comparison as
    // well.
    EXPECT_LT(declared, graph) << key;
  }
  EXPECT_NE(g.find("<node id=\"1\"><data key=\"label\">A &lt;&amp;&gt; &quot;B&quot;</data>"
                   "<data key=\"number\">1</data></node>"),
            std::string::npos);
  EXPECT_NE(g.find("<node id=\"2\"><data key=\"label\">M\xc3\x9cLLER</data>"), std::string::npos);
  // An arc that is not revised carries no via or leg data: its edge closes right after the revised
  // flag.
  EXPECT_NE(g.find("<edge id=\"e1\" source=\"2\" target=\"1\"><data key=\"value\">1.00000000"
                   "</data><data key=\"revised\">false</data></edge>"),
            std::string::npos);
  EXPECT_NE(g.find("<edge id=\"e2\" source=\"3\" target=\"1\"><data key=\"value\">10.00000000"
                   "</data><data key=\"revised\">true</data><data key=\"via\">2</data>"
                   "<data key=\"first_leg\">2.00000000</data>"
                   "<data key=\"second_leg\">1.00000000</data></edge>"),
            std::string::npos);
  // A value that is not a number is left out rather than given a wrong type.
  EXPECT_NE(g.find("<edge id=\"e3\" source=\"3\" target=\"2\"><data key=\"revised\">false"),
            std::string::npos);
}

}  // namespace
}  // namespace zephranol
