// The two files --network writes, as bytes.
//
// histcite.net, in the form a run reads and HistCite wrote: CR LF line
// ends; "*Vertices K"; one line `n "label"` for each paper 1..K; "*Arcs";
// one line `citing cited` for each arc. A label is kept, with ", YEAR"
// after it when its year is known and the label does not carry one (so
// that --draw puts the paper in its year's row); it is cut, at a whole
// character, so that its line fits the 254 bytes a run reads of a line (the
// year kept); a double quote in it becomes a single one, and an asterisk
// before "arcs" or "edges" is dropped, since a run takes the first line
// holding "*Arcs" for the arcs line.
//
// papers.csv, the key for naming each paper's matrix (paper n is Matrn.dbf):
// number, the id in the input, the label as written, the year, the
// citations within the kept network and within the whole input (for an
// export, its records: HistCite's LCS); for an export, also the DOI, the
// title and the citations in the whole database (TC, Scopus's Cited by),
// the id being the UT or EID. UTF-8,
// CR LF, fields quoted where they hold a comma, a quote or a line end.
#pragma once

#include <string>

#include "networkimport/citation_graph.h"
#include "networkimport/network_shape.h"

namespace zephranol {

inline constexpr const char* kHistciteNet = "histcite.net";
inline constexpr const char* kPapersCsv = "papers.csv";

// The most bytes of a line a run reads (its line table's field).
inline constexpr std::size_t kRunLineBytes = 254;

// The label as histcite.net writes it for `paper`, without its quotes.
std::string writtenLabel(const Paper& paper);

std::string histciteNetBytes(const CitationGraph& graph, const ShapedNetwork& shaped);
std::string papersCsvBytes(const CitationGraph& graph, const ShapedNetwork& shaped);

}  // namespace zephranol
