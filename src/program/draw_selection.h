// Which papers of a finished run the historiograph draws. Pure.
//
// A run of at most kWholeUpTo papers is drawn whole; a larger one draws the
// kDefaultTop papers most cited within the network (citations counted over
// the network's arcs, which run from the citing paper to the cited one;
// ties go to the earlier year, then to the lower number), with the arcs
// among them. --top N draws the N most cited, --all every paper. Papers
// without an arc among the drawn ones are left out, except with --all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "program/run_results.h"

namespace zephranol {

inline constexpr std::size_t kWholeUpTo = 60;
inline constexpr long kDefaultTop = 40;

struct DrawChoice {
  std::optional<long> top;  // --top N
  bool all = false;         // --all
};

struct DrawSelection {
  std::vector<long> papers;        // the numbers drawn, ascending
  std::vector<std::size_t> arcs;   // positions in RunResults::arcs of the arcs drawn
  std::optional<long> top;         // set when the most cited were chosen
  std::size_t leftOut = 0;         // papers without arcs left out
  std::size_t totalPapers = 0;     // the network's papers (vertices and arcs' ends)
  std::size_t totalArcs = 0;
};

// years: the year of each paper of results.nodes (same order), where known.
DrawSelection selectPapers(const RunResults& results, const std::vector<std::optional<int>>& years,
                           const DrawChoice& choice);

// What is drawn, in words: "40 of 396 papers, the most cited within the
// network; 152 of 994 arcs", "8 papers, 15 arcs", "47 of 50 papers (3
// without arcs left out), 120 arcs".
std::string selectionCaption(const DrawSelection& selection);

// The citations of each paper within the network: number -> count.
std::vector<std::pair<long, long>> citationCounts(const RunResults& results);

}  // namespace zephranol
