// Reading Pajek networks, projects and partitions.
#include "networkimport/pajek_reader.h"

#include <algorithm>

#include "console/label_text.h"
#include "networkimport/input_text.h"

namespace zephranol {

namespace {

// The most vertices a *Vertices line may declare: far above what a run can
// hold, low enough that a damaged count cannot ask for all memory.
constexpr long kMostVertices = 50'000'000;

// What body() does with a line that is not a header: None makes it an error, Skipped drops it
// silently, and the other three store it.
enum class Section { None, Vertices, Links, Values, Skipped };

std::string lowered(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A quote at the front alone, as in a label never closed, is dropped too; a quote at the end alone
// stays.
std::string_view unquoted(std::string_view word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    return word.substr(1, word.size() - 2);
  }
  if (!word.empty() && word.front() == '"') return word.substr(1);
  return word;
}

// A line-by-line state machine: a * line goes to header(), which picks the section, and body()
// hands the lines after it to that section's handler. Labels, links and values gather in the
// members until finish() moves them out, so one parser serves one read().
class PajekParser {
 public:
  PajekParser(std::string_view bytes, const std::string& name) : lines_(bytes), name_(name) {}

  PajekInput read() {
    while (const auto line = lines_.next()) {
      const std::string_view text = trimBlanks(*line);
      if (text.empty() || text.front() == '%') continue;
      if (text.front() == '*') {
        header(text);
      } else {
        body(text);
      }
    }
    if (!vertices_) fail("no *Vertices line: not a Pajek network");
    // A partition is closed by the header that follows it; one that ends the file has none, so it
    // is closed here, before finish() takes years_.
    finishPartition();
    return finish();
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw NetworkInputError(name_ + ": " + what);
  }
  [[noreturn]] void failAtLine(const std::string& what) const {
    fail("line " + std::to_string(lines_.number()) + ": " + what);
  }

  void note(const std::string& text) {
    // links() raises the same note on line after line; the search keeps one copy.
    if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(text);
  }

  long count(const std::vector<std::string_view>& words) const {
    const auto n = words.size() > 1 ? wholeNumber(words[1]) : std::nullopt;
    if (!n || *n > kMostVertices) {
      failAtLine("the *Vertices line gives no count of vertices: '" +
                 shownText(words.size() > 1 ? words[1] : "") + "'");
    }
    return *n;
  }

  void header(std::string_view text) {
    const std::vector<std::string_view> words = lineWords(text);
    const std::string word = lowered(words[0]);
    // Must run before section_ changes below, since the values gathered belong to the section now
    // ending.
    if (section_ == Section::Values) finishPartition();
    if (word == "*network") {
      // A project holds networks one after the other: the first is read.
      if (vertices_) otherNetwork_ = true;
      inPartition_ = false;
      section_ = Section::None;
    } else if (word == "*partition" || word == "*vector") {
      // From here to the next *Network line, a *Vertices line opens a list of values, not of
      // papers.
      inPartition_ = true;
      section_ = Section::None;
    } else if (word == "*vertices") {
      if (inPartition_) {
        values_.clear();
        valuesDeclared_ = count(words);
        section_ = Section::Values;
      } else if (otherNetwork_) {
        // otherNetwork_ is not cleared once set, so the vertices and links of later networks
        // cannot mix with those of the first.
        section_ = Section::Skipped;
      } else {
        // A file may open with *Vertices and no *Network line. A second one is refused, as the
        // assign below would wipe the labels already read.
        if (vertices_) failAtLine("a second *Vertices line in one network");
        vertices_ = count(words);
        if (words.size() > 2) note("a two-mode network (*Vertices " + shownText(words[1]) + " " +
                                   shownText(words[2]) + "): read as one set of papers");
        labels_.assign(static_cast<std::size_t>(*vertices_), std::string());
        section_ = Section::Vertices;
      }
    } else if (word == "*arcs" || word == "*edges" || word == "*arcslist" ||
               word == "*edgeslist") {
      if (inPartition_ || otherNetwork_) {
        section_ = Section::Skipped;
        return;
      }
      // vertexNumber() dereferences vertices_, so no link section may open before it is set.
      if (!vertices_) failAtLine("a " + shownText(words[0]) + " line before *Vertices");
      undirected_ = word.starts_with("*edges");
      list_ = word.ends_with("list");
      static const char* const kForms[] = {"*Arcs", "*Edges", "*Arcslist", "*Edgeslist"};
      // The two flags index the table: *Edgeslist sets both, and 1 + 2 = 3 is its place.
      const std::string form = kForms[(undirected_ ? 1 : 0) + (list_ ? 2 : 0)];
      if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
      if (words.size() > 1) note("relation numbers and names of the link sections ignored");
      section_ = Section::Links;
    } else if (word == "*matrix") {
      if (inPartition_ || otherNetwork_) {
        section_ = Section::Skipped;
        return;
      }
      failAtLine("links as a *Matrix: not read; save the network with *Arcs in Pajek");
    } else {
      section_ = Section::Skipped;
      if (!inPartition_ && !otherNetwork_) note("section " + shownText(words[0]) + " ignored");
    }
  }

  void body(std::string_view text) {
    switch (section_) {
      case Section::Vertices:
        vertex(text);
        break;
      case Section::Links:
        links(text);
        break;
      case Section::Values:
        values_.emplace_back(text.substr(0, std::min(text.find_first_of(" \t"), text.size())));
        break;
      case Section::Skipped:
        break;
      case Section::None:
        failAtLine("neither a vertex nor a link: '" + shownText(text) + "'");
    }
  }

  // The position of vertex `word` (a vertex line's own, or one a link
  // names).
  std::uint32_t vertexNumber(std::string_view word, bool link) const {
    const auto n = wholeNumber(word);
    if (!n) failAtLine("not a vertex number: '" + shownText(word) + "'");
    if (*n < 1 || *n > *vertices_) {
      failAtLine(std::string(link ? "a link to vertex " : "vertex ") + std::to_string(*n) +
                 ", which *Vertices " + std::to_string(*vertices_) + " does not declare");
    }
    // The file counts vertices from 1 and the graph from 0, so vertex 1 is position 0.
    return static_cast<std::uint32_t>(*n - 1);
  }

  void vertex(std::string_view text) {
    words_ = lineWords(text);
    const std::uint32_t v = vertexNumber(words_[0], false);
    // A vertex listed twice keeps its first label that is not empty, and one without a line of its
    // own keeps an empty label.
    if (words_.size() > 1 && labels_[v].empty()) labels_[v] = std::string(unquoted(words_[1]));
  }

  void links(std::string_view text) {
    words_ = lineWords(text);
    const std::uint32_t from = vertexNumber(words_[0], true);
    // In a list form the first vertex is linked to each one after it: "1 2 3" gives 1 to 2 and 1
    // to 3. A line with a single vertex adds no link.
    if (list_) {
      for (std::size_t i = 1; i < words_.size(); ++i) {
        links_.push_back({from, vertexNumber(words_[i], true), undirected_});
      }
      return;
    }
    if (words_.size() < 2) failAtLine("a link needs two vertices: '" + shownText(text) + "'");
    links_.push_back({from, vertexNumber(words_[1], true), undirected_});
    if (words_.size() > 2) note("link weights and attributes ignored");
  }

  // A project's partition or vector: its years kept when it holds years
  // and none were found before.
  void finishPartition() {
    if (section_ != Section::Values && values_.empty()) return;
    const bool first = !years_;
    // A partition is considered only when its declared count equals that of the network, which
    // must have been read before it.
    if (first && vertices_ && valuesDeclared_ == *vertices_) {
      YearColumn years;
      bool allYears = !values_.empty();
      for (const std::string& value : values_) {
        const auto year = yearValue(value);
        // A 0 is taken as no year. Another value that is not a year means the partition holds
        // something else, and the whole of it is set aside without an error.
        if (!year && value != "0") {
          allYears = false;
          break;
        }
        years.push_back(year);
      }
      if (allYears) {
        // The lines read may be fewer or more than declared: missing ones become no year and extra
        // ones are cut, so years_ has one entry per vertex.
        years.resize(static_cast<std::size_t>(*vertices_));
        years_ = std::move(years);
      }
    }
    values_.clear();
    section_ = Section::Skipped;
  }

  PajekInput finish() {
    PajekInput input;
    CitationGraph& graph = input.graph;
    std::vector<std::string_view> raw(labels_.begin(), labels_.end());
    // The labels are examined together, so one answer about their bytes is used to convert them
    // all.
    const LabelBytes bytes = labelBytesOf(raw);
    graph.papers.reserve(labels_.size());
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      // The id is the vertex number, position + 1. Years found in a partition travel in
      // input.years, not on the paper.
      graph.papers.push_back({std::to_string(i + 1), labelToUtf8(labels_[i], bytes), std::nullopt});
    }
    graph.links = std::move(links_);
    for (std::size_t i = 0; i < forms_.size(); ++i) {
      graph.form += (i == 0 ? "" : " and ") + forms_[i];
    }
    if (graph.form.empty()) graph.form = "no links";
    graph.notes = std::move(notes_);
    input.years = std::move(years_);
    return input;
  }

  LineWalk lines_;
  // Held by reference: the caller's string must outlive the parser, as it does in
  // readPajekNetwork.
  const std::string& name_;
  Section section_ = Section::None;
  std::optional<long> vertices_;
  bool otherNetwork_ = false;
  bool inPartition_ = false;
  bool undirected_ = false;
  bool list_ = false;
  std::vector<std::string> labels_;
  std::vector<Link> links_;
  std::vector<std::string> forms_;
  std::vector<std::string> notes_;
  std::vector<std::string_view> words_;
  std::vector<std::string> values_;
  long valuesDeclared_ = 0;
  std::optional<YearColumn> years_;
};

}  // namespace

PajekInput readPajekNetwork(std::string_view bytes, const std::string& name) {
  return PajekParser(bytes, name).read();
}

// Unlike finishPartition(), which passes over a partition that does not fit, this throws on a
// value that is not a year and on a count that does not match. Entry i of the result belongs to
// vertex i + 1.
YearColumn readYearPartition(std::string_view bytes, const std::string& name) {
  LineWalk lines(bytes);
  std::optional<long> declared;
  YearColumn years;
  while (const auto line = lines.next()) {
    const std::string_view text = trimBlanks(*line);
    if (text.empty() || text.front() == '%') continue;
    const std::vector<std::string_view> words = lineWords(text);
    const std::string at = name + ": line " + std::to_string(lines.number()) + ": ";
    if (text.front() == '*') {
      if (lowered(words[0]) == "*vertices") {
        if (declared) throw NetworkInputError(at + "a second *Vertices line");
        const auto n = words.size() > 1 ? wholeNumber(words[1]) : std::nullopt;
        if (!n || *n > kMostVertices) throw NetworkInputError(at + "no count of vertices");
        declared = *n;
      }
      continue;
    }
    if (!declared) throw NetworkInputError(name + ": no *Vertices line: not a partition of years");
    const auto year = yearValue(words[0]);
    // A 0 is accepted as no year and still takes its place, so the values after it keep their
    // vertices: 1999, 0, 2004 under *Vertices 3 give the second vertex no year.
    if (!year && words[0] != "0") {
      throw NetworkInputError(at + "'" + shownText(words[0]) + "' is not a year");
    }
    years.push_back(year);
  }
  if (!declared) throw NetworkInputError(name + ": no *Vertices line: not a partition of years");
  // Checked only once the input ends, so both a short list and one with extra lines are refused.
  if (static_cast<long>(years.size()) != *declared) {
    throw NetworkInputError(name + ": *Vertices " + std::to_string(*declared) + " but " +
                            std::to_string(years.size()) + " values");
  }
  return years;
}

}  // namespace zephranol
