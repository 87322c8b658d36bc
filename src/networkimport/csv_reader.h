// CSV files read into the citation graph: an edge list whose header names
// its two columns (citing and cited, source and target, from and to; any
// capitals; comma, semicolon or tab between fields), and a list of papers
// whose header names an id column (id, paper, node, key) with a label
// (label, name, title) and a year (year, pubyear, publication_year, py,
// date) where present. Fields may be quoted as RFC 4180 quotes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "networkimport/citation_graph.h"

namespace zephranol {

// What the header row of a CSV text makes of it.
enum class CsvKind { NotCsv, Edges, Papers };
CsvKind csvKindOf(std::string_view bytes);

// The papers of a list of papers, in its order. Throws NetworkInputError
// for a row without an id, or an id listed twice.
std::vector<Paper> readCsvPapers(std::string_view bytes, const std::string& name);

// The edge list with the papers it names: those of `papers` first, in their
// order, then those only the edges name, in the order they first appear
// (without label or year, which a note counts). Throws NetworkInputError for
// a row with an empty id.
CitationGraph readCsvEdges(std::string_view bytes, const std::string& name,
                           const std::vector<Paper>& papers);

}  // namespace zephranol
