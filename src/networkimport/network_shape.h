// From the citation graph as read to the network a run reads: the direction
// of the arcs (each from the citing paper to the cited one), repeated arcs
// and self-loops dropped, the papers selected and numbered 1..K in time
// order. Pure: the same graph and options give the same network.
//
// Direction. A citing paper is the later one. With years, when more arcs
// run from the earlier paper to the later than the other way, every arc is
// reversed; without years (or when no arc joins two years), the same by the
// input's order, in which most arcs of a network numbered as HistCite
// numbers it run from a higher number to a lower. An undirected link runs
// from the later paper to the earlier (by year, then the input's order).
// The links of an export (CitationGraph::citingToCited) run from the
// citing paper by construction and are never turned.
//
// --keep lists ids (a vertex number, a node id, a UT or an EID), and for
// an export's records DOIs as well, compared as matching compares them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "networkimport/citation_graph.h"

namespace zephranol {

struct ShapeOptions {
  bool asIs = false;                            // keep the input's direction
  std::optional<long> top;                      // the N most cited papers
  std::optional<std::pair<int, int>> years;     // the papers of these years
  std::optional<std::vector<std::string>> keep;  // the papers of these ids
};

// What the direction rule found: the arcs that run from the earlier paper
// to the later (forward) and the other way, by years or by the input's
// order.
struct DirectionFound {
  std::size_t forward = 0;
  std::size_t backward = 0;
  bool byYears = false;
  bool reversed = false;
};

using Arc = std::pair<std::uint32_t, std::uint32_t>;  // citing, cited

struct ShapedNetwork {
  // The kept papers by their positions in the graph, in the order of their
  // new numbers (order[0] is paper 1).
  std::vector<std::uint32_t> order;
  // The arcs among them by new numbers from 1, sorted.
  std::vector<Arc> arcs;
  // Citations of each kept paper among the kept (by new number - 1), and of
  // every paper of the input within the whole input (by position).
  std::vector<std::size_t> citationsKept;
  std::vector<std::size_t> citationsInput;
  DirectionFound direction;
  std::size_t undirected = 0;  // links without a direction taken as later-to-earlier
  std::size_t repeated = 0;    // arcs dropped as repeats of another
  std::size_t selfLoops = 0;   // arcs dropped for citing their own paper
  std::size_t inputArcs = 0;   // arcs of the whole input once both are dropped
  std::size_t unknownKeep = 0;  // ids of the keep list not in the graph
  bool yearsKnown = false;     // some paper has a year
};

// Throws NetworkInputError when a selection cannot be made (years asked of
// a network without any).
ShapedNetwork shapeNetwork(const CitationGraph& graph, const ShapeOptions& options);

}  // namespace zephranol
