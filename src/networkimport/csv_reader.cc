// Reading CSV edge lists and lists of papers.
#include "networkimport/csv_reader.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "console/label_text.h"
#include "core/grouped_count.h"
#include "networkimport/csv_walk.h"
#include "networkimport/input_text.h"

namespace zephranol {

namespace {

// Recognises a CSV text by its header row and reads it as a list of papers or as the edges of a
// citation graph. headerOf settles the separator and the kind; csvKindOf reports only the kind,
// while each reader calls headerOf again and refuses the other kind. The readers then walk the
// bytes from the start, step over the header and take one paper or link per row. Papers read by
// readCsvPapers can be given to readCsvEdges, which links to them by id. Unusable rows raise
// NetworkInputError with the file's name and line.
constexpr std::array<std::string_view, 5> kCitingNames = {"citing", "source", "from",
                                                          "citing_id", "source_id"};
constexpr std::array<std::string_view, 5> kCitedNames = {"cited", "target", "to", "cited_id",
                                                         "target_id"};
constexpr std::array<std::string_view, 4> kIdNames = {"id", "paper", "node", "key"};
constexpr std::array<std::string_view, 3> kLabelNames = {"label", "name", "title"};
constexpr std::array<std::string_view, 5> kYearNames = {"year", "pubyear", "publication_year",
                                                        "py", "date"};
constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};

// The names are tried in the order of the array, whatever the order of the columns: for the header
// "source_id,source" the citing column is 1, because "source" comes earlier in kCitingNames.
template <std::size_t N>
std::optional<std::size_t> columnOf(const std::vector<std::string>& header,
                                    const std::array<std::string_view, N>& names) {
  for (std::string_view wanted : names) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (sameWord(header[i], wanted)) return i;
    }
  }
  return std::nullopt;
}

// The names are kept with the separator that produced them, because column positions hold only for
// rows split the same way.
struct CsvHeader {
  char separator = ',';
  std::vector<std::string> names;
};

// The header row split at the separator that names the most known columns.
std::optional<CsvHeader> headerOf(std::string_view bytes, CsvKind& kind) {
  kind = CsvKind::NotCsv;
  // The first separator that yields a usable header is taken, comma before semicolon before tab.
  for (char separator : kSeparators) {
    CsvWalk walk(bytes, separator);
    std::vector<std::string> names;
    if (!walk.next(names) || names.size() < 2) continue;
    // Edges are tested first, so a header such as "id,source,target" makes an edge list although
    // it also has an id column.
    if (columnOf(names, kCitingNames) && columnOf(names, kCitedNames)) {
      kind = CsvKind::Edges;
    } else if (columnOf(names, kIdNames)) {
      kind = CsvKind::Papers;
    } else {
      continue;
    }
    return CsvHeader{separator, std::move(names)};
  }
  return std::nullopt;
}

std::string at(const std::string& name, std::size_t line) {
  return name + ": line " + std::to_string(line) + ": ";
}

}  // namespace

CsvKind csvKindOf(std::string_view bytes) {
  CsvKind kind = CsvKind::NotCsv;
  headerOf(bytes, kind);
  return kind;
}

std::vector<Paper> readCsvPapers(std::string_view bytes, const std::string& name) {
  CsvKind kind = CsvKind::NotCsv;
  const auto header = headerOf(bytes, kind);
  if (!header || kind != CsvKind::Papers) {
    throw NetworkInputError(name + ": not a list of papers: its header row names no id column "
                                   "(id, paper, node or key)");
  }
  // Cannot be empty here: headerOf reports Papers only after finding an id column.
  const std::size_t idColumn = *columnOf(header->names, kIdNames);
  const auto labelColumn = columnOf(header->names, kLabelNames);
  const auto yearColumn = columnOf(header->names, kYearNames);
  CsvWalk walk(bytes, header->separator);
  std::vector<std::string> fields;
  // Consumes the header row, which would otherwise be read as a paper.
  walk.next(fields);
  std::vector<Paper> papers;
  std::vector<std::string> labels;
  std::unordered_map<std::string, std::size_t> seen;
  while (walk.next(fields)) {
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    const auto field = [&](std::optional<std::size_t> column) -> std::string {
      // A row shorter than the header, or a column the header lacks, reads as empty text. Only a
      // missing id is an error.
      return column && *column < fields.size() ? fields[*column] : std::string();
    };
    Paper paper{field(idColumn), "", std::nullopt};
    if (paper.id.empty()) throw NetworkInputError(at(name, walk.line()) + "a paper without an id");
    // Ids are compared exactly, so "A1" and "a1" are two papers.
    if (!seen.emplace(paper.id, papers.size()).second) {
      throw NetworkInputError(at(name, walk.line()) + "paper '" + shownText(paper.id) +
                              "' listed twice");
    }
    // Labels wait in their raw bytes, one per accepted paper, because labelBytesOf is given all of
    // them together before any is converted.
    labels.push_back(field(labelColumn));
    const std::string year = field(yearColumn);
    paper.year = yearValue(year);
    papers.push_back(std::move(paper));
  }
  // These views point into `labels`, which must not change while they are in use.
  std::vector<std::string_view> raw(labels.begin(), labels.end());
  const LabelBytes code = labelBytesOf(raw);
  for (std::size_t i = 0; i < papers.size(); ++i) papers[i].label = labelToUtf8(labels[i], code);
  return papers;
}

CitationGraph readCsvEdges(std::string_view bytes, const std::string& name,
                           const std::vector<Paper>& papers) {
  CsvKind kind = CsvKind::NotCsv;
  const auto header = headerOf(bytes, kind);
  if (!header || kind != CsvKind::Edges) {
    throw NetworkInputError(name + ": not an edge list: its header row names no citing and "
                                   "cited columns (citing,cited or source,target or from,to)");
  }
  const std::size_t citing = *columnOf(header->names, kCitingNames);
  const std::size_t cited = *columnOf(header->names, kCitedNames);
  CitationGraph graph;
  graph.form = "CSV edge list";
  // The given papers keep their positions, and papers found only in the edges are appended after
  // them.
  graph.papers = papers;
  std::unordered_map<std::string, std::uint32_t> index;
  for (std::size_t i = 0; i < papers.size(); ++i) {
    index.emplace(papers[i].id, static_cast<std::uint32_t>(i));
  }
  std::size_t onlyInEdges = 0;
  const auto paperOf = [&](const std::string& id, std::size_t line) {
    if (id.empty()) throw NetworkInputError(at(name, line) + "an edge without both its papers");
    // The size before the append is the position the new paper will get: with 3 papers, an unknown
    // id is entered as 3 and then stored at papers[3]. A known id keeps its position and nothing
    // is added.
    const auto [it, added] = index.emplace(id, static_cast<std::uint32_t>(graph.papers.size()));
    if (added) {
      // The id also serves as the label, as the edge list offers nothing else to show.
      graph.papers.push_back({id, id, std::nullopt});
      ++onlyInEdges;
    }
    return it->second;
  };
  CsvWalk walk(bytes, header->separator);
  std::vector<std::string> fields;
  walk.next(fields);
  while (walk.next(fields)) {
    if (fields.size() == 1 && fields[0].empty()) continue;
    // Stands in for a field that a short row lacks, so that paperOf rejects the row like one with
    // an empty id.
    const std::string none;
    const std::string& from = citing < fields.size() ? fields[citing] : none;
    const std::string& to = cited < fields.size() ? fields[cited] : none;
    // The citing paper is looked up first, which fixes the order in which new papers are numbered.
    // Repeated rows give repeated links.
    const std::uint32_t a = paperOf(from, walk.line());
    graph.links.push_back({a, paperOf(to, walk.line()), false});
  }
  if (header->names.size() > 2) graph.notes.push_back("columns other than the two papers ignored");
  // Without a list of papers every paper comes from the edges, so the note would say nothing.
  if (!papers.empty() && onlyInEdges > 0) {
    graph.notes.push_back(groupedCount(onlyInEdges) +
                          " papers named only in the edges, without label or year");
  }
  return graph;
}

}  // namespace zephranol
