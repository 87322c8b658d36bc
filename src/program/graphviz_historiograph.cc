// The historiograph handed to Graphviz with every position given: the
// papers and the column of years where the layout put them, each arc along
// its route, and the key as one node of an HTML-like table beside them.
// Graphviz lays nothing out here (its "nop2" engine takes positions and
// arcs as given) and renders the picture in the format asked for. Built
// only with Graphviz's library (CMakeLists.txt leaves out every
// src/program/graphviz_*.cc without it).
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "program/historiograph_key.h"
#include "program/historiograph_layout.h"
#include "program/historiograph_svg.h"
#include "program/svg_titles.h"
#include "program/value_scale.h"

namespace zephranol {

namespace {

constexpr const char* kFont = "Helvetica";
constexpr const char* kRevisedColour = "red";
constexpr const char* kKeyId = "key";
constexpr double kPointsPerInch = 72;
// Characters of a label as wide as this many points at the key's size, on
// average (HistCite's labels are in capitals), for the first estimate of
// the key's width; the key is measured by Graphviz before it is placed.
constexpr double kLabelCharacterWidth = 6.2;
constexpr double kNumberColumnWidth = 30;
constexpr double kMargin = 12;
// Beyond this many arcs the revised arcs are drawn solid and without their
// "via k" (which stays on hover): at 3,000 arcs the dots and the labels
// take a browser most of its time to draw, and the labels cover one
// another.
constexpr std::size_t kPlainBeyond = 1000;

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

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// Graphviz's y grows upwards.
std::string point(Point p) { return number(p.x) + "," + number(-p.y); }

void set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), text(value), const_cast<char*>(""));
}

KeySize keySizeOf(const Historiograph& plan) {
  std::size_t longest = 0;
  for (const DrawnPaper& p : plan.papers) {
    longest = std::max(longest, std::min(kTableLabelLength + 1, p.label.size()));
  }
  KeySize key;
  key.columnWidth = kNumberColumnWidth + static_cast<double>(longest) * kLabelCharacterWidth + 12;
  key.lineHeight = kKeyFontSize + 4;
  key.headHeight = 12 * (kKeyFontSize + 5);
  return key;
}

std::string pathOf(const ArcRoute& route) {
  std::string pos = "e," + point(route.tip);
  for (const Point& p : route.curve) pos += " " + point(p);
  return pos;
}

class Builder {
 public:
  Builder(Agraph_t* g, const Historiograph& plan, const HistoriographLayout& layout,
          const ValueScale& scale)
      : g_(g), plan_(plan), layout_(layout), scale_(scale) {}

  std::map<std::string, std::string> build() {
    agattr(g_, AGRAPH, text("bgcolor"), text("white"));
    agattr(g_, AGRAPH, text("outputorder"), text("edgesfirst"));
    agattr(g_, AGRAPH, text("pad"), text("0.2"));
    agattr(g_, AGNODE, text("fontname"), text(kFont));
    agattr(g_, AGEDGE, text("fontname"), text(kFont));
    for (std::size_t i = 0; i < layout_.rows.size(); ++i) addRow(i);
    for (std::size_t i = 0; i < plan_.papers.size(); ++i) addPaper(i);
    for (std::size_t i = 0; i < plan_.arcs.size(); ++i) addArc(i);
    addKey();
    return std::move(titles_);
  }

  Agnode_t* key() const { return key_; }

 private:
  bool plain() const { return plan_.arcs.size() > kPlainBeyond; }

  void addRow(std::size_t i) {
    const RowLabel& row = layout_.rows[i];
    if (row.text.empty()) return;
    // The row's first year names it: "year1998" (a row of years "1961–65" is "year1961").
    const std::string id = row.text == "no year" ? "yearnone" : yearId(std::stoi(row.text.substr(0, 4)));
    Agnode_t* n = agnode(g_, text(id), 1);
    set(n, "id", id);
    set(n, "class", "year");
    set(n, "shape", "plaintext");
    set(n, "label", row.text);
    set(n, "fontsize", number(kPaperFontSize));
    set(n, "pos", point(row.at));
    titles_[id] = row.text;
  }

  void addPaper(std::size_t i) {
    const DrawnPaper& paper = plan_.papers[i];
    const std::string id = paperId(paper.number);
    Agnode_t* n = agnode(g_, text(id), 1);
    set(n, "id", id);
    set(n, "class", "paper");
    set(n, "shape", "circle");
    set(n, "fixedsize", "true");
    set(n, "width", number(layout_.radius * 2 / kPointsPerInch));
    set(n, "style", "filled");
    set(n, "fillcolor", "#f4f4f4");
    set(n, "fontsize", number(kPaperFontSize));
    set(n, "label", std::to_string(paper.number));
    set(n, "pos", point(layout_.papers[i]));
    titles_[id] = paper.title;
    nodes_[paper.number] = n;
  }

  void addArc(std::size_t i) {
    const DrawnArc& arc = plan_.arcs[i];
    const ArcRoute& route = layout_.arcs[i];
    Agedge_t* e = agedge(g_, nodes_.at(arc.citing), nodes_.at(arc.cited), nullptr, 1);
    const std::string id = arcId(arc.position);
    set(e, "id", id);
    set(e, "pos", pathOf(route));
    set(e, "arrowsize", "0.7");
    std::string colour = kNoValueColour;
    double width = 1;
    if (arc.amount) {
      const ValueClass& c = scale_.classes[valueClassOf(scale_, *arc.amount)];
      colour = c.colour;
      width = c.width;
    }
    set(e, "penwidth", number(width));
    if (arc.revised && plain()) {
      set(e, "class", "arc revised");
      set(e, "color", kRevisedColour);
    } else if (arc.revised) {
      set(e, "class", "arc revised");
      set(e, "color", kRevisedColour);
      set(e, "style", "dotted");
      if (route.viaLabel) {
        set(e, "label", "via " + std::to_string(arc.via));
        set(e, "fontcolor", kRevisedColour);
        set(e, "fontsize", number(kPaperFontSize));
        set(e, "lp", point(*route.viaLabel));
      }
    } else {
      set(e, "class", "arc");
      set(e, "color", colour);
    }
    titles_[id] = arc.title;
  }

  void addKey() {
    KeyContents what;
    what.tableRows = layout_.tableRows;
    what.revisedSolid = plain();
    for (std::size_t i = 0; i < plan_.arcs.size(); ++i) {
      const DrawnArc& arc = plan_.arcs[i];
      what.revisedArcs = what.revisedArcs || arc.revised;
      what.valuelessArcs = what.valuelessArcs || !arc.amount;
      what.viaTextsLeftOut = what.viaTextsLeftOut || (arc.revised && !layout_.arcs[i].viaLabel);
    }
    key_ = agnode(g_, text(std::string(kKeyId)), 1);
    set(key_, "id", kKeyId);
    set(key_, "class", "key");
    set(key_, "shape", "plaintext");
    set(key_, "margin", "0");
    set(key_, "fontsize", number(kKeyFontSize));
    // An HTML-like label is a string marked as such.
    agxset(key_, agattr(g_, AGNODE, text("label"), text("")),
           agstrdup_html(g_, text(keyLabel(plan_, scale_, what))));
    set(key_, "pos", point({layout_.right, layout_.top}));
    titles_[kKeyId] = plan_.caption;
  }

  Agraph_t* g_;
  const Historiograph& plan_;
  const HistoriographLayout& layout_;
  const ValueScale& scale_;
  Agnode_t* key_ = nullptr;
  std::map<long, Agnode_t*> nodes_;
  std::map<std::string, std::string> titles_;
};

const char* formatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Svg: return "svg";
    case PictureFormat::Pdf: return "pdf";
    case PictureFormat::Png: return "png";
  }
  return "svg";
}

}  // namespace

std::optional<std::string> historiographPicture(const Historiograph& plan, PictureFormat format,
                                                std::string& problem) {
  // Warnings (a font not found) are no concern of the user's; errors are
  // still written to standard error by Graphviz itself.
  agseterr(AGERR);
  GVC_t* const gvc = layoutContext();
  const HistoriographLayout layout = layOutHistoriograph(plan, keySizeOf(plan));
  std::vector<double> values;
  for (const DrawnArc& arc : plan.arcs) {
    if (arc.amount) values.push_back(*arc.amount);
  }
  const ValueScale scale = valueScaleOf(values);
  Graph graph(agopen(text("historiograph"), Agdirected, nullptr));
  Builder builder(graph.g, plan, layout, scale);
  const auto titles = builder.build();
  // Measured once, then placed: the key's left edge beside the drawing, its
  // top level with the drawing's.
  if (gvLayout(gvc, graph.g, "nop2") != 0) {
    problem = "Graphviz could not take the historiograph's positions";
    return std::nullopt;
  }
  const double keyWidth = ND_width(builder.key()) * kPointsPerInch;
  const double keyHeight = ND_height(builder.key()) * kPointsPerInch;
  gvFreeLayout(gvc, graph.g);
  set(builder.key(), "pos",
      point({layout.right + kMargin + keyWidth / 2, layout.top + keyHeight / 2}));
  if (gvLayout(gvc, graph.g, "nop2") != 0) {
    problem = "Graphviz could not take the historiograph's positions";
    return std::nullopt;
  }
  char* data = nullptr;
  unsigned int length = 0;
  const int rendered = gvRenderData(gvc, graph.g, formatName(format), &data, &length);
  std::string bytes = rendered == 0 && data != nullptr ? std::string(data, length) : std::string();
  if (data != nullptr) gvFreeRenderData(data);
  gvFreeLayout(gvc, graph.g);
  if (rendered != 0 || bytes.empty()) {
    problem = std::string("Graphviz could not write the drawing as ") + formatName(format) +
              " (its renderer for the format may not be installed)";
    return std::nullopt;
  }
  if (format != PictureFormat::Svg) return bytes;
  return retitledSvg(bytes, titles);
}

}  // namespace zephranol
