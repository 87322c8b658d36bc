// Reading the run's results and writing them as CSV and GraphML.
#include "program/results_export.h"

#include <string>
#include <string_view>
#include <vector>

#include "program/citation_csv.h"
#include "program/citation_graphml.h"
#include "console/label_text.h"
#include "program/run_results.h"
#include "core/whole_file.h"

namespace zephranol {

namespace {

// Writes the whole file, or leaves the earlier one and says why.
bool writeWhole(FileSystem& files, const char* name, const std::string& bytes,
                std::string& problem) {
  // An empty result from writeFileWhole means success; a held one is the failure's text, passed up
  // through `problem`.
  if (auto failure = writeFileWhole(files, name, bytes)) {
    problem = *failure;
    return false;
  }
  return true;
}

// True at the first byte outside ASCII. The cast matters where plain char is signed: byte 0xE9
// would compare as -23 and never be above 127.
bool hasHighBytes(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

// Only exactly 1 goes without the "s": "1 arc", but "0 arcs" and "2 arcs".
std::string counted(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

int exportResults(FileSystem& files, std::ostream& out, std::ostream& err) {
  std::string problem;
  const std::optional<RunResults> results = readRunResults(files, problem);
  if (!results) {
    err << "zephranol: " << problem << '\n';
    return 1;
  }
  // These views point into the labels held by `results`, which has to outlive them. One reading of
  // the bytes is chosen for all labels together, so both files agree on it.
  std::vector<std::string_view> labels;
  bool high = false;
  for (const ResultNode& node : results->nodes) {
    labels.push_back(node.label);
    high = high || hasHighBytes(node.label);
  }
  const LabelBytes bytes = labelBytesOf(labels);
  long revised = 0;
  for (const ResultArc& arc : results->arcs) revised += arc.revised ? 1 : 0;

  // The CSV goes first and || stops at a failure: without it the GraphML is not attempted, while a
  // GraphML failure returns 1 with the new CSV already in place.
  if (!writeWhole(files, kCitationsCsv, citationsCsv(*results, bytes), problem) ||
      !writeWhole(files, kCitationsGraphml, citationsGraphml(*results, bytes), problem)) {
    err << "zephranol: " << problem << '\n';
    return 1;
  }
  out << kCitationsCsv << ": " << counted(results->arcs.size(), "arc") << ", " << revised
      << " of them revised\n"
      << kCitationsGraphml << ": " << counted(results->nodes.size(), "node") << " and "
      << counted(results->arcs.size(), "arc") << '\n';
  if (high) {
    out << "Labels with bytes above 127 read as "
        << (bytes == LabelBytes::Utf8 ? "UTF-8" : "Windows-1252 (they are not UTF-8)") << '\n';
  }
  return 0;
}

}  // namespace zephranol
