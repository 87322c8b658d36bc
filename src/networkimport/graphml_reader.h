// GraphML read into the citation graph, as networkx, igraph and Gephi write
// it: nodes by their ids, a label from the node attribute named `label`,
// `name` or `title` (the id when there is none), a year from one named
// `year`, `date`, `pubyear`, `publication_year`, `py` or `time`, the
// attributes declared with <key>; edges directed or undirected by the
// graph's edgedefault and their own `directed`. The first graph of the file
// is read. Parsed with expat; a build without it refuses GraphML, saying so.
#pragma once

#include <string>
#include <string_view>

#include "networkimport/citation_graph.h"

namespace zephranol {

// Whether this build reads GraphML (expat was found when it was built).
bool graphmlBuiltIn();

// Throws NetworkInputError, naming `name` and the line, for XML that is not
// well formed, a file without a graph, or an edge to an undeclared node.
CitationGraph readGraphml(std::string_view bytes, const std::string& name);

}  // namespace zephranol
