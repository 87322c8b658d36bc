// Choosing the papers drawn: the whole network or its most cited papers.
#include "program/draw_selection.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "core/grouped_count.h"

namespace zephranol {

namespace {

}  // namespace

// Collects in an ordered map, so the pairs come back in ascending paper number; a paper known only
// as the end of an arc gets an entry too.
std::vector<std::pair<long, long>> citationCounts(const RunResults& results) {
  std::map<long, long> counts;
  // The bare subscript creates a zero entry, which keeps uncited papers in the totals and the
  // ranking.
  for (const ResultNode& node : results.nodes) counts[node.number];
  for (const ResultArc& arc : results.arcs) {
    counts[arc.citing];
    // A paper citing itself gains no citation, though the line above has already given it an
    // entry.
    if (arc.citing != arc.cited) ++counts[arc.cited];
  }
  return {counts.begin(), counts.end()};
}

DrawSelection selectPapers(const RunResults& results, const std::vector<std::optional<int>>& years,
                           const DrawChoice& choice) {
  DrawSelection selection;
  const auto counts = citationCounts(results);
  selection.totalPapers = counts.size();
  selection.totalArcs = results.arcs.size();
  std::map<long, std::optional<int>> yearOf;
  for (std::size_t i = 0; i < results.nodes.size() && i < years.size(); ++i) {
    yearOf[results.nodes[i].number] = years[i];
  }

  std::optional<long> top = choice.top;
  // Without a choice, 60 papers are drawn whole and 61 are cut to the top 40.
  if (!choice.all && !top && counts.size() > kWholeUpTo) top = kDefaultTop;
  // Asking for as many papers as there are, or more, means the whole network. Clearing top here
  // also keeps the ranking loop below from reading past the end of ranked.
  if (choice.all || (top && static_cast<std::size_t>(*top) >= counts.size())) top.reset();

  std::set<long> kept;
  if (top) {
    std::vector<std::pair<long, long>> ranked = counts;
    // Most cited first; then the earlier year (a paper without one last),
    // then the lower number.
    const auto yearKey = [&](long number) {
      const auto it = yearOf.find(number);
      // The largest int sorts a paper without a year after the dated ones with equal citations.
      return it != yearOf.end() && it->second ? *it->second : std::numeric_limits<int>::max();
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
      if (a.second != b.second) return a.second > b.second;
      const int ya = yearKey(a.first), yb = yearKey(b.first);
      if (ya != yb) return ya < yb;
      return a.first < b.first;
    });
    for (long i = 0; i < *top; ++i) kept.insert(ranked[static_cast<std::size_t>(i)].first);
    selection.top = top;
  } else {
    for (const auto& [number, count] : counts) kept.insert(number);
  }

  std::set<long> joined;
  // Runs after the cut, so a paper whose arcs all lead to papers cut away does not count as
  // joined.
  for (std::size_t i = 0; i < results.arcs.size(); ++i) {
    const ResultArc& arc = results.arcs[i];
    if (!kept.contains(arc.citing) || !kept.contains(arc.cited)) continue;
    selection.arcs.push_back(i);
    joined.insert(arc.citing);
    joined.insert(arc.cited);
  }
  for (long number : kept) {
    if (choice.all || joined.contains(number)) {
      selection.papers.push_back(number);
    } else {
      // Places left empty are not refilled: if 3 of the top 40 have no arc among them, 37 are
      // drawn.
      ++selection.leftOut;
    }
  }
  return selection;
}

std::string selectionCaption(const DrawSelection& s) {
  const std::string arcs = groupedCount(s.arcs.size()) + (s.arcs.size() == 1 ? " arc" : " arcs");
  const std::string papers = s.papers.size() == 1 ? " paper" : " papers";
  if (!s.top && s.leftOut == 0) return groupedCount(s.papers.size()) + papers + ", " + arcs;
  std::string text = groupedCount(s.papers.size()) + " of " + groupedCount(s.totalPapers) + " papers";
  if (s.top) text += ", the most cited within the network";
  if (s.leftOut > 0) {
    text += " (" + groupedCount(s.leftOut) + " without arcs" + (s.top ? " among them" : "") +
            " left out)";
  }
  // Takes just the count from arcs, up to its first space: "152 arcs" gives "152 of 994 arcs".
  if (s.top) return text + "; " + arcs.substr(0, arcs.find(' ')) + " of " +
                    groupedCount(s.totalArcs) + " arcs";
  return text + ", " + arcs;
}

}  // namespace zephranol
