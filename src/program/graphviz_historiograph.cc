// The historiograph handed to Graphviz: papers top down in time, one row per
// year beside a column of the years, arcs pointing from the citing paper up
// to the cited one. Built only with Graphviz's library (CMakeLists.txt leaves
// out every src/program/graphviz_*.cc without it).
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <map>
#include <memory>

#include "program/historiograph_svg.h"
#include "program/svg_titles.h"

namespace zephranol {

namespace {

constexpr const char* kFont = "Helvetica";
constexpr const char* kArcColour = "gray35";
constexpr const char* kRevisedColour = "red";
// Beyond this many arcs and papers together the drawing is laid out the
// quick way: at 1024 papers and 3000 arcs the placement of the papers within
// their rows and the curved arcs take minutes each, straight arcs and a
// placement without refinement a few seconds; 100 papers with 400 arcs
// already take over ten seconds the full way.
constexpr std::size_t kQuickLayoutBeyond = 300;

// cgraph takes its texts as char* but copies them and never writes them.
char* text(const std::string& s) { return const_cast<char*>(s.c_str()); }

struct Graph {
  Agraph_t* g;
  explicit Graph(Agraph_t* graph) : g(graph) {}
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() { agclose(g); }
};

// One context for the whole process, made when first needed and never
// freed: Graphviz's text-measuring plugin keeps the last font name it was
// given across contexts, and reads it after the context that owned it was
// freed when a second context measures a label.
GVC_t* layoutContext() {
  static GVC_t* const gvc = gvContext();
  return gvc;
}

// One attribute of one kind of object, declared on the graph with its
// default, set on objects by its symbol.
class Attribute {
 public:
  Attribute(Agraph_t* g, int kind, const std::string& name, const std::string& fallback)
      : sym_(agattr(g, kind, text(name), text(fallback))) {}
  void set(void* object, const std::string& value) const { agxset(object, sym_, text(value)); }

 private:
  Agsym_t* sym_;
};

void setGraph(Agraph_t* g, const std::string& name, const std::string& value) {
  agattr(g, AGRAPH, text(name), text(value));
}

struct Attributes {
  Attribute nodeId, nodeClass, nodeShape, nodeLabel, nodeStyle;
  Attribute edgeId, edgeClass, edgeColour, edgeStyle, edgeLabel;

  Attributes(Agraph_t* g, bool quick)
      : nodeId(g, AGNODE, "id", ""),
        nodeClass(g, AGNODE, "class", "paper"),
        nodeShape(g, AGNODE, "shape", "circle"),
        nodeLabel(g, AGNODE, "label", "\\N"),
        nodeStyle(g, AGNODE, "style", "filled"),
        edgeId(g, AGEDGE, "id", ""),
        edgeClass(g, AGEDGE, "class", "arc"),
        edgeColour(g, AGEDGE, "color", kArcColour),
        edgeStyle(g, AGEDGE, "style", "solid"),
        edgeLabel(g, AGEDGE, "xlabel", "") {
    // Layers from the bottom up: an arc's cited paper stands above the
    // citing one, so that time runs down the page.
    setGraph(g, "rankdir", "BT");
    setGraph(g, "bgcolor", "white");
    setGraph(g, "outputorder", "edgesfirst");
    setGraph(g, "fontname", kFont);
    setGraph(g, "nodesep", "0.2");
    setGraph(g, "ranksep", "0.4");
    if (quick) {
      setGraph(g, "splines", "line");
      setGraph(g, "nslimit", "0");
      setGraph(g, "nslimit1", "0");
      setGraph(g, "mclimit", "0.1");
    }
    agattr(g, AGNODE, text("fontname"), text(kFont));
    agattr(g, AGNODE, text("fontsize"), text("10"));
    agattr(g, AGNODE, text("fillcolor"), text("#f4f4f4"));
    agattr(g, AGNODE, text("width"), text("0.3"));
    agattr(g, AGNODE, text("margin"), text("0.02"));
    agattr(g, AGEDGE, text("fontname"), text(kFont));
    agattr(g, AGEDGE, text("fontsize"), text("9"));
    agattr(g, AGEDGE, text("arrowsize"), text("0.6"));
    // Only revised arcs carry a label.
    agattr(g, AGEDGE, text("fontcolor"), text(kRevisedColour));
  }
};

class Builder {
 public:
  Builder(Agraph_t* g, const Historiograph& plan)
      : g_(g),
        a_(g, plan.papers.size() + plan.arcs.size() > kQuickLayoutBeyond),
        plan_(plan) {}

  std::map<std::string, std::string> build() {
    addYears();
    for (const DrawnPaper& paper : plan_.papers) {
      Agnode_t* n = paperNode(paper.number);
      titles_[paperId(paper.number)] = paper.title;
      if (paper.year) agsubnode(rows_.at(*paper.year), n, 1);
    }
    for (std::size_t i = 0; i < plan_.arcs.size(); ++i) addArc(i);
    return std::move(titles_);
  }

 private:
  // The column of years, each year the first of its row, each row below the
  // one of the year before through an arc that is not drawn.
  void addYears() {
    Agnode_t* below = nullptr;
    for (auto year = plan_.years.rbegin(); year != plan_.years.rend(); ++year) {
      below = addYear(*year, below);
    }
  }

  Agnode_t* addYear(int year, Agnode_t* below) {
    const std::string id = yearId(year);
    Agraph_t* row = agsubg(g_, text("row" + std::to_string(year)), 1);
    agsafeset(row, text("rank"), text("same"), text(""));
    rows_[year] = row;
    Agnode_t* n = agnode(row, text(id), 1);
    a_.nodeId.set(n, id);
    a_.nodeClass.set(n, "year");
    a_.nodeShape.set(n, "plaintext");
    a_.nodeStyle.set(n, "solid");
    a_.nodeLabel.set(n, std::to_string(year));
    titles_[id] = std::to_string(year);
    if (below != nullptr) {
      Agedge_t* e = agedge(g_, below, n, nullptr, 1);
      a_.edgeStyle.set(e, "invis");
      a_.edgeClass.set(e, "timeline");
    }
    return n;
  }

  // The paper's node, made when first asked for: an arc may name a paper the
  // network lists no vertex for.
  Agnode_t* paperNode(long number) {
    const std::string name = std::to_string(number);
    if (Agnode_t* n = agnode(g_, text(name), 0)) return n;
    Agnode_t* n = agnode(g_, text(name), 1);
    a_.nodeId.set(n, paperId(number));
    if (!titles_.contains(paperId(number))) titles_[paperId(number)] = name;
    return n;
  }

  void addArc(std::size_t i) {
    const DrawnArc& arc = plan_.arcs[i];
    Agedge_t* e = agedge(g_, paperNode(arc.citing), paperNode(arc.cited), nullptr, 1);
    const std::string id = arcId(i + 1);
    a_.edgeId.set(e, id);
    titles_[id] = arc.title;
    if (arc.revised) {
      a_.edgeClass.set(e, "arc revised");
      a_.edgeColour.set(e, kRevisedColour);
      a_.edgeStyle.set(e, "dotted");
      a_.edgeLabel.set(e, "via " + std::to_string(arc.via));
    }
  }

  Agraph_t* g_;
  Attributes a_;
  const Historiograph& plan_;
  std::map<int, Agraph_t*> rows_;
  std::map<std::string, std::string> titles_;
};

}  // namespace

std::optional<std::string> historiographSvg(const Historiograph& plan, std::string& problem) {
  // Warnings (a font not found) are no concern of the user's; errors are
  // still written to standard error by Graphviz itself.
  agseterr(AGERR);
  GVC_t* const gvc = layoutContext();
  Graph graph(agopen(text("historiograph"), Agdirected, nullptr));
  const auto titles = Builder(graph.g, plan).build();
  if (gvLayout(gvc, graph.g, "dot") != 0) {
    problem = "Graphviz could not lay the network out with its dot engine";
    return std::nullopt;
  }
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(gvc, graph.g, "svg", &data, &length);
  std::string svg = rendered == 0 && data != nullptr ? std::string(data, length) : std::string();
  if (data != nullptr) gvFreeRenderData(data);
  gvFreeLayout(gvc, graph.g);
  if (rendered != 0) {
    problem = "Graphviz could not write the drawing as SVG";
    return std::nullopt;
  }
  return retitledSvg(svg, titles);
}

}  // namespace zephranol
