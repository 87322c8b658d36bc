// Reading Scopus's CSV export.
#include "networkimport/scopus_reader.h"

#include <optional>

#include "networkimport/citation_graph.h"
#include "networkimport/cited_reference.h"
#include "networkimport/csv_walk.h"
#include "networkimport/input_text.h"

namespace zephranol {

namespace {

constexpr char kSeparator = ',';
// The space is part of the separator, so a semicolon without one stays inside its reference.
constexpr std::string_view kReferenceGap = "; ";
constexpr std::size_t kMostSourceBytes = 29;  // as Web of Science's J9

// Where each column stands in the header row; empty when the header does not name it. Four of them
// are required (authors, title, year, eid), the others may be missing.
struct Columns {
  std::optional<std::size_t> authors, title, year, source, abbreviated, volume, page, doi,
      references, eid, citedBy;
};

// When a name occurs twice, the first column with it is taken.
std::optional<std::size_t> columnNamed(const std::vector<std::string>& header,
                                       std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (sameWord(header[i], name)) return i;
  }
  return std::nullopt;
}

Columns columnsOf(const std::vector<std::string>& header) {
  Columns c;
  c.authors = columnNamed(header, "Authors");
  c.title = columnNamed(header, "Title");
  c.year = columnNamed(header, "Year");
  c.source = columnNamed(header, "Source title");
  c.abbreviated = columnNamed(header, "Abbreviated Source Title");
  c.volume = columnNamed(header, "Volume");
  c.page = columnNamed(header, "Page start");
  c.doi = columnNamed(header, "DOI");
  c.references = columnNamed(header, "References");
  c.eid = columnNamed(header, "EID");
  c.citedBy = columnNamed(header, "Cited by");
  return c;
}

// Periods go before the cut, so they use up none of the 29 bytes: "J. Conscious. Stud." becomes "J
// CONSCIOUS STUD". Only ASCII letters are raised.
std::string sourceLabel(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '.') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out.substr(0, kMostSourceBytes);
}

// "Thompson E., Varela F.J." or "Thompson, E.; Varela, F.J.": the first.
AuthorName firstAuthorOf(std::string_view authors) {
  // The semicolon is looked for first because in that form the comma stands inside a name, between
  // surname and initials. With neither separator `end` is npos and the whole text is taken as one
  // name.
  const std::size_t end = authors.find(';') != std::string_view::npos ? authors.find(';')
                                                                      : authors.find(", ");
  return authorNameOf(authors.substr(0, end));
}

}  // namespace

// Reads no further than the header row and asks for the same four columns as readScopusCsv, so the
// two checks must be changed together.
bool isScopusCsv(std::string_view bytes) {
  CsvWalk walk(bytes, kSeparator);
  std::vector<std::string> header;
  if (!walk.next(header)) return false;
  const Columns c = columnsOf(header);
  return c.authors && c.title && c.year && c.eid;
}

std::vector<ExportRecord> readScopusCsv(std::string_view bytes, const std::string& name) {
  CsvWalk walk(bytes, kSeparator);
  std::vector<std::string> fields;
  walk.next(fields);
  const Columns c = columnsOf(fields);
  if (!c.authors || !c.title || !c.year || !c.eid) {
    throw NetworkInputError(name + ": not a Scopus export: its header row names no Authors, "
                                   "Title, Year and EID");
  }
  std::vector<ExportRecord> records;
  while (walk.next(fields)) {
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    // A column the header lacks and a row too short to reach it both read as empty text. The view
    // points into `fields`, so it holds only until the next row is read.
    const auto field = [&](std::optional<std::size_t> column) -> std::string_view {
      return column && *column < fields.size() ? std::string_view(fields[*column])
                                               : std::string_view();
    };
    ExportRecord record;
    record.id = field(c.eid);
    record.firstAuthor = firstAuthorOf(field(c.authors));
    record.year = yearValue(field(c.year));
    record.source = sourceLabel(field(c.abbreviated).empty() ? field(c.source) : field(c.abbreviated));
    record.volume = field(c.volume);
    record.page = field(c.page);
    record.doi = field(c.doi);
    record.title = field(c.title);
    // Without a readable count, timesCited keeps its initial value.
    if (const auto n = wholeNumber(field(c.citedBy))) record.timesCited = *n;
    std::string_view refs = field(c.references);
    // Takes one reference a turn: "A; B" gives "A" with the gap at 1, then drops three bytes and
    // leaves "B". There the gap is npos, so the rest is stored before the loop breaks. Empty
    // pieces are skipped.
    while (!refs.empty()) {
      const std::size_t gap = refs.find(kReferenceGap);
      if (const std::string_view ref = trimBlanks(refs.substr(0, gap)); !ref.empty()) {
        record.references.emplace_back(ref);
      }
      if (gap == std::string_view::npos) break;
      refs.remove_prefix(gap + kReferenceGap.size());
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace zephranol
