// Reading a finished run's network and reports back into nodes and arcs.
#include "program/run_results.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "core/shown_input.h"
#include "divergence/divergence_names.h"
#include "network/arc_line.h"
#include "network/section_header.h"
#include "program/transcript_reader.h"
#include "values/number_text.h"

namespace zephranol {

namespace {

constexpr std::string_view kArcsHeader = "*Arcs";
constexpr std::string_view kReportHeaderEnd = "*Arc";
constexpr std::string_view kVerticesHeader = "*Vertices";
constexpr std::string_view kRevisedMark = " p Dots c Red";

using Lines = std::vector<std::string_view>;

std::string missingRun(const std::string& what) {
  return "no finished run in this folder: " + what + " (a run writes " + kWeightedNetworkText +
         ", " + kTransitionsText + " and " + kRevisionsText + ")";
}

std::string notOneRun(const std::string& what) {
  return std::string(kWeightedNetworkText) + ", " + kTransitionsText + " and " + kRevisionsText +
         " are not the files of one finished run: " + what +
         "; run the program again to write them anew";
}

// The file opened, or nothing with `problem` set.
std::unique_ptr<FileHandle> openReport(FileSystem& files, const char* name, std::string& problem) {
  int err = 0;
  std::unique_ptr<FileHandle> file = files.open(name, OpenMode::SharedReadOnly, err);
  if (!file) {
    problem = err == ENOENT ? missingRun(std::string(name) + " is missing")
                            : std::string(name) + " cannot be opened: " + std::strerror(err);
  }
  return file;
}

std::string unreadable(const char* name, int err) {
  return std::string(name) + " cannot be read: " + std::strerror(err);
}

// The console lines of a transcript file: each begins with CR LF, and the
// closed file ends with the end mark. A file without it was left by a run
// that stopped while writing it.
bool checkForm(const TranscriptReader& reader, const char* name, std::string& problem) {
  if (reader.readError() != 0) {
    problem = unreadable(name, reader.readError());
    return false;
  }
  switch (reader.form()) {
    case TranscriptReader::Form::Lines:
      return true;
    case TranscriptReader::Form::NoEndMark:
      problem = missingRun(std::string(name) + " has no end mark, so the run that wrote it did not finish");
      return false;
    case TranscriptReader::Form::NoLeadingBreak:
      problem = std::string(name) + " is not a file the program wrote: it does not begin with a line break";
      return false;
  }
  return false;
}

// The whole part of a number as a run reads it from text (0 for none).
long wholeNumber(std::string_view text) {
  const ParsedNumber p = parseNumberText(text);
  if (!p.isDouble) return static_cast<long>(p.integer);
  if (!std::isfinite(p.real) || std::fabs(p.real) > 2e9) return 0;
  return static_cast<long>(std::trunc(p.real));
}

// The first words of a line, split at spaces, without taking memory (a
// report has millions of lines); how many there are, at most out.size().
template <std::size_t N>
std::size_t leadingWords(std::string_view line, std::array<std::string_view, N>& out) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < line.size() && count < N) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    out[count++] = line.substr(start, end - start);
    at = end;
  }
  return count;
}

// The words of a line, split at spaces.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    out.push_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

std::size_t firstHolding(const Lines& lines, std::string_view header) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (holdsSectionHeader(header, lines[i])) return i;
  }
  return lines.size();
}

bool startsSection(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '*';
}

// A vertex line: the number, then the label in double quotes (running to
// the last quote of the line, so that a label may hold quotes itself) or,
// unquoted, up to the next blank.
void readVertex(std::string_view line, std::map<long, std::string>& nodes) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
  const long number = wholeNumber(line.substr(start, end - start));
  if (number < 1) return;
  std::string_view rest = line.substr(end);
  const std::size_t label = rest.find_first_not_of(" \t");
  std::string text;
  if (label != std::string_view::npos) {
    rest.remove_prefix(label);
    const std::size_t close = rest.rfind('"');
    if (rest.front() == '"' && close > 0) {
      text = rest.substr(1, close - 1);
    } else {
      text = rest.substr(0, std::min(rest.find_first_of(" \t"), rest.size()));
    }
  }
  // The label of a vertex listed twice is its first one.
  const auto [it, added] = nodes.emplace(number, text);
  if (!added && it->second.empty()) it->second = std::move(text);
}

struct Revision {
  long via = 0;
  std::string firstLeg, secondLeg, value;
};

// Where the body of a report is: after its header, which ends with the first
// line holding "*Arc", and before the final empty line.
struct BodyPlace {
  std::size_t headerLines = 0;
  std::size_t count = 0;
};

std::optional<BodyPlace> measureBody(TranscriptReader& reader, const char* name,
                                     std::string& problem) {
  reader.rewind();
  std::size_t lines = 0;
  std::optional<std::size_t> header;
  bool lastEmpty = false;
  while (const std::optional<std::string_view> line = reader.next()) {
    if (!header && holdsSectionHeader(kReportHeaderEnd, *line)) header = lines;
    lastEmpty = line->empty();
    ++lines;
  }
  if (reader.readError() != 0) {
    problem = unreadable(name, reader.readError());
    return std::nullopt;
  }
  if (!header || !lastEmpty) {
    problem = notOneRun(std::string(name) + " has no arcs line or does not end as a report ends");
    return std::nullopt;
  }
  return BodyPlace{*header + 1, lines - *header - 2};
}

// Calls each(index, line) for the lines of the body in order, until it
// returns false; false then, or when the file cannot be read (`problem`).
template <typename Each>
bool walkBody(TranscriptReader& reader, const BodyPlace& place, const char* name, Each each,
              std::string& problem) {
  reader.rewind();
  for (std::size_t i = 0; i < place.headerLines; ++i) reader.next();
  for (std::size_t i = 0; i < place.count; ++i) {
    const std::optional<std::string_view> line = reader.next();
    if (!line) {
      problem = unreadable(name, reader.readError());
      return false;
    }
    if (!each(i, *line)) return false;
  }
  return true;
}

std::string arcName(long citing, long cited) {
  return "the arc " + std::to_string(citing) + " " + std::to_string(cited);
}

// A list section (*Arcslist, *Edgeslist) where the arcs are read: a run
// no longer writes one into hist2.txt, but a run of an earlier version did,
// with the first two numbers of each list taken as an arc.
std::optional<std::string> listSectionProblem(const Lines& network, std::size_t arcsLine) {
  for (std::size_t i = arcsLine; i < network.size(); ++i) {
    const std::string_view header = listSectionHeader(network[i]);
    if (header.empty()) continue;
    return std::string(kWeightedNetworkText) + " holds its arcs as a list section, " +
           std::string(header) +
           " (a node, then every node it links to), which the run that wrote it misread "
           "as arcs of two nodes, so its values do not belong to the network's citations; "
           "convert the network with zephranol --network FILE and run the program again";
  }
  return std::nullopt;
}

// The nodes of hist2.txt's vertex section (up to the arcs line or the next
// section) and the arcs after its arcs line, with their values; false, with
// `problem` set, when its arcs are a list section.
bool readWeightedNetwork(const Lines& network, RunResults& results, std::string& problem) {
  std::map<long, std::string> nodes;
  const std::size_t arcsLine = firstHolding(network, kArcsHeader);
  if (std::optional<std::string> list = listSectionProblem(network, arcsLine)) {
    problem = std::move(*list);
    return false;
  }
  // The count of a vertices line is held against the lines that follow it
  // (and, without any, against the file's size), so that a count edited by
  // hand never makes millions of nodes out of a few lines.
  std::size_t fileBytes = 0;
  for (const std::string_view line : network) fileBytes += line.size() + 2;
  bool inVertices = false;
  for (std::size_t i = 0; i < arcsLine; ++i) {
    const std::string_view line = network[i];
    if (startsSection(line)) {
      inVertices = holdsSectionHeader(kVerticesHeader, line);
      if (!inVertices) continue;
      const std::vector<std::string_view> w = words(line);
      const long count = w.size() > 1 ? wholeNumber(w[1]) : 0;
      std::size_t following = 0;
      while (i + 1 + following < arcsLine && !startsSection(network[i + 1 + following])) {
        ++following;
      }
      const bool fits = following > 0 ? count <= static_cast<long>(following)
                                       : count <= static_cast<long>(fileBytes);
      if (!fits) {
        problem = notOneRun(std::string(kWeightedNetworkText) + " counts " +
                            shownInput(line) + ", but " + std::to_string(following) +
                            (following == 1 ? " vertex line follows" : " vertex lines follow"));
        return false;
      }
      // Vertices named by their count alone are there all the same.
      for (long n = 1; n <= count; ++n) nodes.emplace(n, std::string());
    } else if (inVertices) {
      readVertex(line, nodes);
    }
  }
  // Every line after the arcs line is an arc with its value after the last
  // space (a run stops at any other line before it writes hist2.txt).
  for (std::size_t i = arcsLine + 1; i < network.size(); ++i) {
    const std::string_view line = network[i];
    const ArcLineParts texts = arcNodeTexts(line);
    ResultArc arc{wholeNumber(texts.citing), wholeNumber(texts.cited), "", false, 0, "", ""};
    if (arc.citing < 1 || arc.cited < 1) continue;
    const std::size_t space = line.rfind(' ');
    arc.value = std::string(space == std::string_view::npos ? line : line.substr(space + 1));
    nodes.emplace(arc.citing, std::string());
    nodes.emplace(arc.cited, std::string());
    results.arcs.push_back(std::move(arc));
  }
  for (auto& [number, label] : nodes) results.nodes.push_back({number, std::move(label)});
  return true;
}

using RevisionsByTransition = std::map<std::pair<long, long>, Revision>;

// The revisions of arcvals2.txt, three lines each: every one checked and
// counted, those of the network's arcs kept by their transition (a run of
// 1024 nodes revises about a million transitions, of a few thousand arcs).
std::optional<RevisionsByTransition> readRevisions(TranscriptReader& reader,
                                                   const std::vector<ResultArc>& arcs,
                                                   long& count, std::string& problem) {
  const std::optional<BodyPlace> place = measureBody(reader, kRevisionsText, problem);
  if (!place) return std::nullopt;
  if (place->count % 3 != 0) {
    problem = notOneRun(std::string(kRevisionsText) + " does not hold three lines per revision");
    return std::nullopt;
  }
  std::set<std::pair<long, long>> arcTransitions;
  for (const ResultArc& arc : arcs) arcTransitions.emplace(arc.citing, arc.cited);
  RevisionsByTransition byTransition;
  count = static_cast<long>(place->count / 3);
  std::string firstLine;
  std::string secondLine;
  std::array<std::string_view, 3> first;
  std::array<std::string_view, 3> second;
  std::array<std::string_view, 3> replaced;
  const auto revision = [&](std::size_t i, std::string_view line) {
    if (i % 3 == 0) {
      firstLine.assign(line);
      return true;
    }
    if (i % 3 == 1) {
      secondLine.assign(line);
      return true;
    }
    if (leadingWords(firstLine, first) < 3 || leadingWords(secondLine, second) < 3 ||
        leadingWords(line, replaced) < 3 || first[0] != replaced[0] ||
        first[1] != second[0] || second[1] != replaced[1] || replaced[2].front() != '-') {
      problem = notOneRun(std::string(kRevisionsText) +
                          " holds lines that are not revisions (i k, k j, i j -value)");
      return false;
    }
    const std::pair<long, long> transition{wholeNumber(first[0]), wholeNumber(second[1])};
    if (arcTransitions.count(transition) > 0) {
      byTransition[transition] = Revision{wholeNumber(first[1]), std::string(first[2]),
                                          std::string(second[2]),
                                          std::string(replaced[2].substr(1))};
    }
    return true;
  };
  if (!walkBody(reader, *place, kRevisionsText, revision, problem)) return std::nullopt;
  return byTransition;
}

// The lines of arcvals1.txt (N x N lines in the order i, j = 1 .. N) of the
// arcs' transitions, by their place.
std::optional<std::map<std::size_t, std::string>> arcTransitionLines(
    TranscriptReader& reader, const BodyPlace& place, long size,
    const std::vector<ResultArc>& arcs, std::string& problem) {
  std::map<std::size_t, std::string> lines;
  for (const ResultArc& arc : arcs) {
    if (arc.citing > size || arc.cited > size) continue;  // no matrix: no transition
    lines.emplace(static_cast<std::size_t>((arc.citing - 1) * size + (arc.cited - 1)), "");
  }
  auto wanted = lines.begin();
  const auto keep = [&wanted, &lines](std::size_t i, std::string_view line) {
    if (wanted != lines.end() && wanted->first == i) {
      wanted->second.assign(line);
      ++wanted;
    }
    return wanted != lines.end();
  };
  if (!walkBody(reader, place, kTransitionsText, keep, problem) && wanted != lines.end()) {
    return std::nullopt;
  }
  return lines;
}

// Each arc's line of arcvals1.txt (N x N lines in the order i, j = 1 .. N)
// and its revision, checked against the arc's value: false, with `problem`,
// when the three reports are not of one run.
bool joinTransitions(const std::map<std::size_t, std::string>& transitionLines, long size,
                     const RevisionsByTransition& byTransition, RunResults& results,
                     std::string& problem) {
  for (ResultArc& arc : results.arcs) {
    if (arc.citing > size || arc.cited > size) continue;  // no matrix: no transition
    const std::string_view line =
        transitionLines.at(static_cast<std::size_t>((arc.citing - 1) * size + (arc.cited - 1)));
    const std::vector<std::string_view> w = words(line);
    const bool red = line.ends_with(kRevisedMark);
    std::string_view value = w.size() > 2 ? w[2] : std::string_view();
    if (red && !value.empty()) value.remove_prefix(1);
    if (w.size() < 3 || wholeNumber(w[0]) != arc.citing || wholeNumber(w[1]) != arc.cited) {
      problem = notOneRun(std::string(kTransitionsText) + " does not list " +
                          arcName(arc.citing, arc.cited) + " in its place");
      return false;
    }
    if (value != arc.value) {
      problem = notOneRun(arcName(arc.citing, arc.cited) + " has " + shownInput(arc.value) +
                          " in " + kWeightedNetworkText + " but " + shownInput(value) + " in " +
                          kTransitionsText);
      return false;
    }
    const auto found = byTransition.find({arc.citing, arc.cited});
    if (red != (found != byTransition.end()) ||
        (red && found->second.value != arc.value)) {
      problem = notOneRun(arcName(arc.citing, arc.cited) + (red ? " is revised in " : " is direct in ") +
                          kTransitionsText + " but not so in " + kRevisionsText);
      return false;
    }
    if (red) {
      arc.revised = true;
      arc.via = found->second.via;
      arc.firstLeg = found->second.firstLeg;
      arc.secondLeg = found->second.secondLeg;
    }
  }
  return true;
}

// A run writes iij.dbf, then hist2.txt, arcvals1.txt and arcvals2.txt in
// that order: a file older than the one before it (by more than a copy of
// the folder takes) was left by an earlier run, the last one having ended
// before it wrote it. Nothing when the times are in order or unknown.
constexpr std::int64_t kCopyTolerance = 2'000'000'000;  // nanoseconds

std::optional<std::string> olderThanTheRun(FileSystem& files) {
  const std::array<const char*, 4> order = {divergence::kDivergenceFile, kWeightedNetworkText,
                                            kTransitionsText, kRevisionsText};
  std::optional<std::int64_t> before = files.modifiedTime(order[0]);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const std::optional<std::int64_t> time = files.modifiedTime(order[i]);
    if (before && time && *time + kCopyTolerance < *before) {
      return std::string(order[i]) + " is older than " + order[i - 1] +
             ": the last run ended before it wrote its reports, and these are an earlier "
             "run's; run the program again to write them anew";
    }
    if (time) before = time;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RunResults> readRunResults(FileSystem& files, std::string& problem) {
  problem.clear();
  const std::array<const char*, 3> names = {kWeightedNetworkText, kTransitionsText, kRevisionsText};
  std::array<std::unique_ptr<FileHandle>, 3> handles;
  for (std::size_t f = 0; f < names.size(); ++f) {
    handles[f] = openReport(files, names[f], problem);
    if (!handles[f]) return std::nullopt;
  }
  std::array<std::unique_ptr<TranscriptReader>, 3> readers;
  for (std::size_t f = 0; f < names.size(); ++f) {
    readers[f] = std::make_unique<TranscriptReader>(*handles[f]);
    if (!checkForm(*readers[f], names[f], problem)) return std::nullopt;
  }
  TranscriptReader& transitions = *readers[1];
  TranscriptReader& revisions = *readers[2];
  if (std::optional<std::string> older = olderThanTheRun(files)) {
    problem = std::move(*older);
    return std::nullopt;
  }

  // The network is small: its lines are kept while its vertices and arcs
  // are read.
  std::vector<std::string> networkLines;
  while (const std::optional<std::string_view> line = readers[0]->next()) {
    networkLines.emplace_back(*line);
  }
  if (readers[0]->readError() != 0) {
    problem = unreadable(kWeightedNetworkText, readers[0]->readError());
    return std::nullopt;
  }
  RunResults results;
  if (!readWeightedNetwork(Lines(networkLines.begin(), networkLines.end()), results, problem)) {
    return std::nullopt;
  }
  if (results.arcs.empty()) return results;

  const std::optional<BodyPlace> all = measureBody(transitions, kTransitionsText, problem);
  if (!all) return std::nullopt;
  const long size = std::lround(std::sqrt(static_cast<double>(all->count)));
  if (static_cast<std::size_t>(size) * static_cast<std::size_t>(size) != all->count) {
    problem = notOneRun(std::string(kTransitionsText) + " holds " + std::to_string(all->count) +
                        " transitions, not N x N");
    return std::nullopt;
  }
  results.transitionNodes = size;

  const std::optional<RevisionsByTransition> byTransition =
      readRevisions(revisions, results.arcs, results.revisedTransitions, problem);
  if (!byTransition) return std::nullopt;
  const std::optional<std::map<std::size_t, std::string>> arcLines =
      arcTransitionLines(transitions, *all, size, results.arcs, problem);
  if (!arcLines) return std::nullopt;
  if (!joinTransitions(*arcLines, size, *byTransition, results, problem)) return std::nullopt;
  for (auto& handle : handles) handle->close();
  return results;
}

}  // namespace zephranol
