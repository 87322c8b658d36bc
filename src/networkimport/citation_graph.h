// The citation graph every reader of --network produces, whatever the form
// of its input: the papers in the input's order, each with its id in the
// input, its label (UTF-8) and its year where one is known, and the links
// between them as the input gives them. The stages after the readers (the
// direction, the numbering, the selection and the writing of histcite.net)
// know only this graph, so that a new input form is one more reader; the
// records of a bibliographic export become one too (record_matching.h).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zephranol {

struct Paper {
  std::string id;     // as the input names it: a vertex number, a node id
  std::string label;  // UTF-8; may be empty
  std::optional<int> year;
};

// A link between two papers, by their positions in CitationGraph::papers.
// An undirected link (a Pajek edge, an undirected GraphML edge) says nothing
// of who cites whom.
struct Link {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  bool undirected = false;
};

// What a record of a bibliographic export adds to its paper, for
// papers.csv and --keep.
struct RecordFacts {
  std::string doi;    // as the export writes it
  std::string title;
  std::optional<long> timesCited;  // in the whole database: TC, Cited by
};

struct CitationGraph {
  std::vector<Paper> papers;
  std::vector<Link> links;
  // Links that run from the citing paper to the cited by construction (an
  // export's cited references), which the direction rule leaves alone.
  bool citingToCited = false;
  // For an export, the facts of each paper (by position); else empty.
  std::vector<RecordFacts> records;
  // The form the links were read in, for the closing line: "*Arcs",
  // "*Arcslist", "GraphML", "CSV edge list", ...
  std::string form;
  // What was read but not used, or taken in a way the user should know:
  // one line each, without the file's name.
  std::vector<std::string> notes;
};

// A file that cannot be read as what it claims to be: the message is one
// line, with the file's name, and the line or element where it went wrong.
class NetworkInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zephranol
