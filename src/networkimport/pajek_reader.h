// Pajek's files read into the citation graph: networks (.net) in every form
// Pajek and other tools write (*Vertices with or without labels, quoted or
// not, coordinates and vertex attributes; links in *Arcs, *Edges, *Arcslist
// and *Edgeslist sections in any capitals, several sections; weights and
// relation numbers, which a citation network does not use; % comments,
// *Network lines), projects (.paj: the first network, and the first
// partition or vector whose values are years), and partitions or vectors
// of years given beside a network (.clu, .vec).
//
// Labels are made UTF-8 by the rule --export reads them with
// (console/label_text.h): UTF-8 when all are, else Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networkimport/citation_graph.h"

namespace zephranol {

using YearColumn = std::vector<std::optional<int>>;

struct PajekInput {
  CitationGraph graph;
  // The years of a project's partition or vector, one per vertex.
  std::optional<YearColumn> years;
};

// Throws NetworkInputError, naming `name` and the line, for a file that is
// not a network (no *Vertices line, a link to a vertex the *Vertices line
// does not declare, a line that is neither a vertex nor a link).
PajekInput readPajekNetwork(std::string_view bytes, const std::string& name);

// The years of a partition or vector file: `*Vertices N` then one value a
// line; 0 or an empty value for a paper whose year is unknown. Throws
// NetworkInputError for a value that is not a year.
YearColumn readYearPartition(std::string_view bytes, const std::string& name);

}  // namespace zephranol
