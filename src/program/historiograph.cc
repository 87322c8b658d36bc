// The historiograph planned from a run's results: rows by year, hover texts.
#include "program/historiograph.h"

#include <algorithm>

#include "console/label_text.h"

namespace zephranol {

namespace {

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

Historiograph planHistoriograph(const RunResults& results) {
  Historiograph plan;
  std::vector<std::string_view> labels;
  for (const ResultNode& node : results.nodes) labels.push_back(node.label);
  const LabelBytes bytes = labelBytesOf(labels);
  plan.papers.reserve(results.nodes.size());
  for (const ResultNode& node : results.nodes) {
    DrawnPaper paper{node.number, labelYear(node.label), std::to_string(node.number)};
    if (!node.label.empty()) paper.title += ": " + labelToUtf8(node.label, bytes);
    if (paper.year) plan.years.push_back(*paper.year);
    plan.papers.push_back(std::move(paper));
  }
  std::sort(plan.years.begin(), plan.years.end());
  plan.years.erase(std::unique(plan.years.begin(), plan.years.end()), plan.years.end());
  plan.arcs.reserve(results.arcs.size());
  for (const ResultArc& arc : results.arcs) {
    plan.arcs.push_back({arc.citing, arc.cited, arc.revised, arc.via, arcTitle(arc)});
  }
  return plan;
}

}  // namespace zephranol
