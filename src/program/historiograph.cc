// The historiograph planned from a run's results: rows by year, hover texts.
#include "program/historiograph.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "program/citation_graphml.h"
#include "program/label_text.h"

namespace zephranol {

namespace {

constexpr int kEarliestYear = 1000;
constexpr int kLatestYear = 2999;
constexpr std::size_t kYearDigits = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

namespace {

// A year of four digits, or nothing.
std::optional<int> yearOf(std::string_view digits) {
  if (digits.size() != kYearDigits) return std::nullopt;
  int year = 0;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  if (year < kEarliestYear || year > kLatestYear) return std::nullopt;
  return year;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace

std::optional<int> labelYear(std::string_view label) {
  // HistCite's form first: a field of its own between commas.
  for (std::size_t start = 0; start <= label.size();) {
    const std::size_t comma = std::min(label.find(',', start), label.size());
    if (auto year = yearOf(trimmed(label.substr(start, comma - start)))) return year;
    start = comma + 1;
  }
  std::size_t i = 0;
  while (i < label.size()) {
    if (!isDigit(label[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < label.size() && isDigit(label[end])) ++end;
    // "V1234" is a volume, "1234A" a page: a year stands apart from letters.
    const bool apart = (i == 0 || !isLetter(label[i - 1])) &&
                       (end == label.size() || !isLetter(label[end]));
    if (apart) {
      if (auto year = yearOf(label.substr(i, end - i))) return year;
    }
    i = end;
  }
  return std::nullopt;
}

std::string paperId(long number) { return "paper" + std::to_string(number); }
std::string arcId(std::size_t position) { return "arc" + std::to_string(position); }
std::string yearId(int year) { return "year" + std::to_string(year); }

Historiograph planHistoriograph(const RunResults& results, const DrawChoice& choice,
                                const std::optional<std::string>& direction) {
  Historiograph plan;
  std::vector<std::string_view> labels;
  std::vector<std::optional<int>> years;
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
  std::sort(plan.years.begin(), plan.years.end());
  plan.years.erase(std::unique(plan.years.begin(), plan.years.end()), plan.years.end());
  plan.arcs.reserve(selection.arcs.size());
  for (std::size_t i : selection.arcs) {
    const ResultArc& arc = results.arcs[i];
    DrawnArc drawn{arc.citing, arc.cited, arc.revised, arc.via, arcTitle(arc), arc.value,
                   std::nullopt, i + 1};
    if (isPlainNumber(arc.value)) drawn.amount = std::strtod(arc.value.c_str(), nullptr);
    plan.arcs.push_back(std::move(drawn));
  }
  return plan;
}

}  // namespace zephranol
