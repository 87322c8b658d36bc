// The historiograph planned from a run's results: rows by year, hover texts.
#include "program/historiograph.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "console/label_text.h"
#include "program/citation_graphml.h"

namespace zephranol {

namespace {

// Turns a run's results into the plan a drawing is made from, with no positions in it. The labels
// of all nodes are gathered first, since their encoding is judged over the whole set, and the
// selection then decides which papers and arcs are kept. Each kept paper is matched by number to
// its node for year and label, and each kept arc is copied with its value and hover text. The id
// functions turn the same numbers and positions into names for the drawing's groups.
std::string arcTitle(const ResultArc& arc) {
  std::string title = std::to_string(arc.citing) + " → " + std::to_string(arc.cited) + ": " +
                      arc.value;
  if (arc.revised) {
    const std::string via = std::to_string(arc.via);
    title += ", revised: via " + via + " (" + std::to_string(arc.citing) + " → " + via + ": " +
             arc.firstLeg + ", " + via + " → " + std::to_string(arc.cited) + ": " +
             arc.secondLeg + ")";
  }
  return title;
}

}  // namespace

std::string paperId(long number) { return "paper" + std::to_string(number); }
std::string arcId(std::size_t position) { return "arc" + std::to_string(position); }
std::string yearId(int year) { return "year" + std::to_string(year); }

Historiograph planHistoriograph(const RunResults& results, const DrawChoice& choice,
                                const std::optional<std::string>& direction) {
  Historiograph plan;
  std::vector<std::string_view> labels;
  std::vector<std::optional<int>> years;
  // Both vectors grow in step with results.nodes, so one index serves node, label and year below.
  for (const ResultNode& node : results.nodes) {
    labels.push_back(node.label);
    years.push_back(labelYear(node.label));
  }
  const LabelBytes bytes = labelBytesOf(labels);
  const DrawSelection selection = selectPapers(results, years, choice);
  plan.caption = selectionCaption(selection);
  plan.run = (direction ? *direction : std::string("direction not known")) + ", a run on " +
             std::to_string(results.transitionNodes) + " papers and " +
             std::to_string(results.arcs.size()) + " arcs";

  std::map<long, std::size_t> nodeOf;
  for (std::size_t i = 0; i < results.nodes.size(); ++i) nodeOf[results.nodes[i].number] = i;
  std::map<long, long> citations;
  for (const auto& [number, count] : citationCounts(results)) citations[number] = count;
  plan.papers.reserve(selection.papers.size());
  for (long number : selection.papers) {
    // A number without a citation count gets 0 here, as the map's operator[] inserts a zero.
    DrawnPaper paper{number, std::nullopt, std::to_string(number), "", citations[number]};
    if (const auto it = nodeOf.find(number); it != nodeOf.end()) {
      const ResultNode& node = results.nodes[it->second];
      paper.year = years[it->second];
      paper.label = labelToUtf8(node.label, bytes);
      if (!node.label.empty()) paper.title += ": " + paper.label;
    }
    if (paper.year) plan.years.push_back(*paper.year);
    plan.papers.push_back(std::move(paper));
  }
  // unique drops only adjacent equals, so the sort must come first: 2000, 1998, 2000 becomes 1998,
  // 2000.
  std::sort(plan.years.begin(), plan.years.end());
  plan.years.erase(std::unique(plan.years.begin(), plan.years.end()), plan.years.end());
  plan.arcs.reserve(selection.arcs.size());
  for (std::size_t i : selection.arcs) {
    const ResultArc& arc = results.arcs[i];
    // The position counts in results.arcs, not among the drawn arcs: index 6 gives 7 even if it is
    // drawn first.
    DrawnArc drawn{arc.citing, arc.cited, arc.revised, arc.via, arcTitle(arc), arc.value,
                   std::nullopt, i + 1};
    // Without this test strtod would turn text such as asterisks into 0; the amount stays empty
    // instead.
    if (isPlainNumber(arc.value)) drawn.amount = std::strtod(arc.value.c_str(), nullptr);
    plan.arcs.push_back(std::move(drawn));
  }
  return plan;
}

}  // namespace zephranol
