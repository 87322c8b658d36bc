// Reading GraphML with expat, where this build has it.
#include "networkimport/graphml_reader.h"

#ifdef ZEPHRANOL_HAS_EXPAT

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/grouped_count.h"
#include "networkimport/input_text.h"

namespace zephranol {

namespace {

// The attribute names that hold a paper's label and its year, the first
// found winning.
constexpr std::array<std::string_view, 3> kLabelNames = {"label", "name", "title"};
constexpr std::array<std::string_view, 6> kYearNames = {"year", "pubyear", "publication_year",
                                                        "py", "date", "time"};
// Well within an int, the type in which XML_Parse takes its length.
constexpr std::size_t kChunk = 1 << 20;

// The element's name without a namespace prefix.
std::string_view localName(const XML_Char* name) {
  std::string_view n(name);
  // "graphml:node" gives "node", and a name without a colon is returned whole.
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Expat hands over names and values in turn, ended by a null pointer, hence the steps of two. The
// value returned is expat's own memory and lasts only as long as the callback, so callers must
// copy what they keep.
const XML_Char* attribute(const XML_Char** attributes, std::string_view wanted) {
  for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
    if (localName(attributes[i]) == wanted) return attributes[i + 1];
  }
  return nullptr;
}

// The place in the list is the rank: 0 is the best name, -1 means the attribute is not in the
// list. For the years, "year" gives 0 and "date" 4.
template <std::size_t N>
int rankOf(std::string_view attrName, const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    if (sameWord(attrName, names[i])) return static_cast<int>(i);
  }
  return -1;
}

// What is gathered of a node between its start and end tags. A rank of -1 means no such value was
// seen yet; the year stays text until the end tag, where it is read once.
struct NodeData {
  std::string id;
  std::string label;
  int labelRank = -1;
  std::string yearText;
  int yearRank = -1;
};

// An edge keeps the ids as text, since it may stand before the nodes it names; finish() turns them
// into indexes.
struct EdgeData {
  std::string source, target;
  bool undirected = false;
};

// A parser for one document, to be used once: expat calls start(), text and end() as read() feeds
// it, these fill papers_, index_ and edges_, and finish() moves the result out.
class GraphmlParser {
 public:
  explicit GraphmlParser(const std::string& name) : name_(name) {
    parser_ = XML_ParserCreate(nullptr);
    if (parser_ == nullptr) throw NetworkInputError(name_ + ": no memory for the XML parser");
    // Expat's callbacks are plain functions, so the object travels as user data and the static
    // thunks cast it back.
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &GraphmlParser::startThunk, &GraphmlParser::endThunk);
    XML_SetCharacterDataHandler(parser_, &GraphmlParser::textThunk);
  }
  ~GraphmlParser() { XML_ParserFree(parser_); }
  GraphmlParser(const GraphmlParser&) = delete;
  GraphmlParser& operator=(const GraphmlParser&) = delete;

  CitationGraph read(std::string_view bytes) {
    // The body runs once even for empty bytes, so that expat gets its final call and reports a
    // document without a root element. With 2.5 MiB the calls take 1, 1 and 0.5 MiB, and only the
    // third is marked last.
    do {
      const std::size_t n = std::min(bytes.size(), kChunk);
      const bool last = n == bytes.size();
      if (XML_Parse(parser_, bytes.data(), static_cast<int>(n), last) == XML_STATUS_ERROR) {
        fail(XML_ErrorString(XML_GetErrorCode(parser_)));
      }
      bytes.remove_prefix(n);
    } while (!bytes.empty());
    if (!graphSeen_) throw NetworkInputError(name_ + ": GraphML without a <graph>");
    return finish();
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw NetworkInputError(name_ + ": line " +
                            std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " + what);
  }

  static void startThunk(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<GraphmlParser*>(self)->start(localName(name), attributes);
  }
  static void endThunk(void* self, const XML_Char* name) {
    static_cast<GraphmlParser*>(self)->end(localName(name));
  }
  static void textThunk(void* self, const XML_Char* text, int length) {
    auto* parser = static_cast<GraphmlParser*>(self);
    // Expat may deliver one text in several pieces, so they are appended; start() empties text_
    // for each new <data>.
    if (parser->inData_) parser->text_.append(text, static_cast<std::size_t>(length));
  }

  void start(std::string_view element, const XML_Char** attributes) {
    // Once the first graph has closed, elements are ignored, but expat still parses the rest, so
    // an XML error further down is still reported.
    if (done_) return;
    if (element == "key") {
      const XML_Char* id = attribute(attributes, "id");
      const XML_Char* forWhat = attribute(attributes, "for");
      const XML_Char* attrName = attribute(attributes, "attr.name");
      if (id == nullptr) return;
      // A key without "for" counts as one for nodes; those for edges or graphs are not entered, so
      // their names cannot supply a label or year.
      if (forWhat != nullptr && std::strcmp(forWhat, "node") != 0 &&
          std::strcmp(forWhat, "all") != 0) {
        return;
      }
      keys_[id] = attrName != nullptr ? attrName : id;
    } else if (element == "graph") {
      // A graph inside the first one is only counted, so that end() can tell its closing tag from
      // the outer graph's. Its nodes and edges are skipped.
      if (graphSeen_) {
        ++nested_;
        return;
      }
      graphSeen_ = true;
      const XML_Char* edgeDefault = attribute(attributes, "edgedefault");
      undirectedDefault_ = edgeDefault != nullptr && std::strcmp(edgeDefault, "undirected") == 0;
    } else if (nested_ > 0 || !graphSeen_) {
      return;
    } else if (element == "node") {
      const XML_Char* id = attribute(attributes, "id");
      if (id == nullptr) fail("a <node> without an id");
      // The whole struct is replaced, so no label, year or rank of the node before is carried
      // over.
      node_ = NodeData{id, "", -1, "", -1};
      inNode_ = true;
    } else if (element == "edge") {
      const XML_Char* source = attribute(attributes, "source");
      const XML_Char* target = attribute(attributes, "target");
      if (source == nullptr || target == nullptr) fail("an <edge> without source or target");
      const XML_Char* directed = attribute(attributes, "directed");
      // The edge's own attribute goes before the graph's default, and only the exact value "false"
      // makes the edge undirected.
      const bool undirected = directed != nullptr ? std::strcmp(directed, "false") == 0
                                                  : undirectedDefault_;
      edges_.push_back({source, target, undirected});
      inNode_ = false;
    } else if (element == "data" && inNode_) {
      const XML_Char* key = attribute(attributes, "key");
      const auto found = key != nullptr ? keys_.find(key) : keys_.end();
      // A key that was not declared stands for itself: <data key="label"> without a <key> is still
      // taken as the label.
      dataName_ = found != keys_.end() ? found->second : std::string(key ? key : "");
      inData_ = true;
      text_.clear();
    }
  }

  void end(std::string_view element) {
    if (done_) return;
    if (element == "graph") {
      if (nested_ > 0) {
        --nested_;
      } else {
        done_ = true;
      }
    } else if (nested_ > 0) {
      return;
    } else if (element == "data" && inData_) {
      inData_ = false;
      const int label = rankOf(dataName_, kLabelNames);
      // A lower rank replaces a higher one, whatever the order in the file: "title" (2) is
      // replaced by a later "label" (0), and a "name" (1) after that changes nothing. Among equal
      // ranks the first stays.
      if (label >= 0 && (node_.labelRank < 0 || label < node_.labelRank)) {
        node_.label = text_, node_.labelRank = label;
      }
      const int year = rankOf(dataName_, kYearNames);
      if (year >= 0 && (node_.yearRank < 0 || year < node_.yearRank)) {
        node_.yearText = text_, node_.yearRank = year;
      }
    } else if (element == "node" && inNode_) {
      inNode_ = false;
      // The index is the size before the push below, so index_ and papers_ must grow together; a
      // refused duplicate would otherwise shift every later paper.
      const auto [it, added] = index_.emplace(node_.id, static_cast<std::uint32_t>(papers_.size()));
      if (!added) fail("node '" + shownText(node_.id) + "' declared twice");
      // An empty year value counts as no year given and is not reported; only text that yearValue
      // cannot read is.
      if (node_.yearRank >= 0 && !yearValue(node_.yearText) && !node_.yearText.empty()) {
        ++unreadYears_;
      }
      papers_.push_back({node_.id, node_.labelRank >= 0 ? node_.label : node_.id,
                         yearValue(node_.yearText)});
    }
  }

  // Called from finish(), when all nodes are known, so the message has no line number to give.
  std::uint32_t nodeIndex(const std::string& id) const {
    const auto found = index_.find(id);
    if (found == index_.end()) {
      throw NetworkInputError(name_ + ": an edge to node '" + shownText(id) +
                              "', which no <node> declares");
    }
    return found->second;
  }

  CitationGraph finish() {
    CitationGraph graph;
    // index_ holds positions, not pointers, so the lookups below still work after the papers have
    // moved.
    graph.papers = std::move(papers_);
    graph.links.reserve(edges_.size());
    for (const EdgeData& edge : edges_) {
      graph.links.push_back({nodeIndex(edge.source), nodeIndex(edge.target), edge.undirected});
    }
    graph.form = "GraphML";
    if (unreadYears_ > 0) {
      graph.notes.push_back(groupedCount(unreadYears_) + " year values that are not years left out");
    }
    return graph;
  }

  // A reference: the caller's string must outlive the parser, as it does in readGraphml, where the
  // parser lives for one expression.
  const std::string& name_;
  XML_Parser parser_ = nullptr;
  std::unordered_map<std::string, std::string> keys_;  // key id -> attribute name
  std::unordered_map<std::string, std::uint32_t> index_;
  std::vector<Paper> papers_;
  std::vector<EdgeData> edges_;
  NodeData node_;
  std::string dataName_, text_;
  bool graphSeen_ = false, undirectedDefault_ = false, done_ = false;
  bool inNode_ = false, inData_ = false;
  // How many graphs are open inside the first one; 0 while reading the first graph itself.
  int nested_ = 0;
  std::size_t unreadYears_ = 0;
};

}  // namespace

bool graphmlBuiltIn() { return true; }

CitationGraph readGraphml(std::string_view bytes, const std::string& name) {
  return GraphmlParser(name).read(bytes);
}

}  // namespace zephranol

#else  // built without expat

namespace zephranol {

// The answer is fixed when the program is built, by the same macro that picks the readGraphml
// below.
bool graphmlBuiltIn() { return false; }

CitationGraph readGraphml(std::string_view, const std::string& name) {
  throw NetworkInputError(name + ": GraphML, which this zephranol cannot read: it was built "
                                 "without expat (libexpat1-dev)");
}

}  // namespace zephranol

#endif
