// Section headers of the network file: the arcs header in any capitals, and
// the list sections told apart from it.
#include "network/section_header.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

TEST(SectionHeader, ListSectionsByTheirWholeWord) {
  const struct {
    const char* line;
    const char* header;  // "" for none
  } cases[] = {
      {"*Arcslist", "*Arcslist"},
      {"*arcslist", "*arcslist"},
      {"*EDGESLIST", "*EDGESLIST"},
      {"  \t*Edgeslist :2 \"cites\"", "*Edgeslist"},
      {"*Arcslist:1", "*Arcslist"},
      {"*Arcs", ""},
      {"*Edges", ""},
      {"*Arcs :1 \"list\"", ""},
      {"*Arcslists", ""},
      {"1 \"*Arcslist\"", ""},
      {"x *Arcslist", ""},
      {"", ""},
      {"*", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listSectionHeader(c.line), c.header) << c.line;
  }
  // "*Arcslist" holds the arcs header's letters: only its whole word tells.
  EXPECT_TRUE(holdsSectionHeader("*Arcs", "*arcslist"));
}

}  // namespace
}  // namespace zephranol
