// Writing histcite.net and papers.csv.
#include "networkimport/network_files.h"

#include <cctype>

#include "console/label_text.h"
#include "core/csv_field.h"

namespace zephranol {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// papersCsvBytes writes its fields in this order; a column changed here must be changed there too.
constexpr std::string_view kPapersHeader =
    "number,id,label,year,citations_kept,citations_input";
constexpr std::string_view kRecordsHeader = ",doi,title,times_cited";
// `n "` and `"`: what a vertex line holds besides its label, for up to
// 2,046 papers (four digits) and then some.
constexpr std::size_t kVertexLineFrame = 10;

// `word` must be in lower case, as only the text is lowered. The cast is needed because tolower is
// undefined for negative values.
bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

// The label's bytes cut to at most `most`, not inside a UTF-8 character.
std::string_view cutAtCharacter(std::string_view text, std::size_t most) {
  if (text.size() <= most) return text;
  // text[end] is the first byte dropped; while it continues a character, the cut moves back. "abé"
  // is four bytes: cut at 3 it would split the é, so the result is "ab".
  std::size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string writtenLabel(const Paper& paper) {
  // A paper without a label is named by its id, as Pajek names it.
  const std::string_view given = paper.label.empty() ? paper.id : paper.label;
  std::string label;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const char c = given[i];
    if (c == '"') {
      // The label stands between double quotes on its line, so one inside would end it early.
      label += '\'';
    } else if (c == '*' && (startsWithWord(given.substr(i + 1), "arc") ||
                            startsWithWord(given.substr(i + 1), "edge"))) {
      continue;
    } else if (c == '\r' || c == '\n') {
      // A line break in a label would split the vertex line in two.
      label += ' ';
    } else {
      label += c;
    }
  }
  std::string year;
  // The label is searched as cleaned above, so a year it already carries is not written twice.
  if (paper.year && !labelYear(label)) {
    year = label.empty() ? std::to_string(*paper.year) : ", " + std::to_string(*paper.year);
  }
  // The year's room is set aside before the cut: with ", 1998" the label gets 254 - 10 - 6 = 238
  // bytes, without a year 244.
  const std::size_t most = kRunLineBytes - kVertexLineFrame - year.size();
  return std::string(cutAtCharacter(label, most)) + year;
}

std::string histciteNetBytes(const CitationGraph& graph, const ShapedNetwork& shaped) {
  std::string out;
  out.reserve(shaped.order.size() * 64 + shaped.arcs.size() * 12);
  out += "*Vertices " + std::to_string(shaped.order.size());
  out += kLineEnd;
  // shaped.order lists indexes into graph.papers; the place in it, plus 1, is the paper's number.
  for (std::size_t k = 0; k < shaped.order.size(); ++k) {
    out += std::to_string(k + 1) + " \"" + writtenLabel(graph.papers[shaped.order[k]]) + "\"";
    out += kLineEnd;
  }
  out += "*Arcs";
  out += kLineEnd;
  for (const Arc& arc : shaped.arcs) {
    // The ends of an arc are written as they stand, so they must already be numbers from 1, like
    // those of the vertices.
    out += std::to_string(arc.first);
    out += ' ';
    out += std::to_string(arc.second);
    out += kLineEnd;
  }
  return out;
}

std::string papersCsvBytes(const CitationGraph& graph, const ShapedNetwork& shaped) {
  const bool records = !graph.records.empty();
  std::string out(kPapersHeader);
  if (records) out += kRecordsHeader;
  out += kLineEnd;
  for (std::size_t k = 0; k < shaped.order.size(); ++k) {
    // Two numberings meet here: citationsKept goes by the place k among the kept papers, while
    // papers, records and citationsInput go by the index in the input.
    const std::uint32_t index = shaped.order[k];
    const Paper& paper = graph.papers[index];
    // The number and label are made just as in histciteNetBytes, so the two files agree. An
    // unknown year leaves its field empty, which keeps the later columns in place.
    out += std::to_string(k + 1) + ',' + csvField(paper.id) + ',' +
           csvField(writtenLabel(paper)) + ',' + (paper.year ? std::to_string(*paper.year) : "") +
           ',' + std::to_string(shaped.citationsKept[k]) + ',' +
           std::to_string(shaped.citationsInput[index]);
    if (records) {
      // When there are records, there must be one for each paper, in the order of graph.papers.
      const RecordFacts& facts = graph.records[index];
      out += ',' + csvField(facts.doi) + ',' + csvField(facts.title) + ',' +
             (facts.timesCited ? std::to_string(*facts.timesCited) : "");
    }
    out += kLineEnd;
  }
  return out;
}

}  // namespace zephranol
