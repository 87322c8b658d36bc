// Writing the network as GraphML.
#include "program/citation_graphml.h"

#include <cctype>

#include "program/historiograph.h"

namespace zephranol {

namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"\n"
    "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "    xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
    "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
    "  <key id=\"label\" for=\"node\" attr.name=\"label\" attr.type=\"string\"/>\n"
    "  <key id=\"number\" for=\"node\" attr.name=\"number\" attr.type=\"int\"/>\n"
    "  <key id=\"year\" for=\"node\" attr.name=\"year\" attr.type=\"int\"/>\n"
    "  <key id=\"value\" for=\"edge\" attr.name=\"value\" attr.type=\"double\"/>\n"
    "  <key id=\"revised\" for=\"edge\" attr.name=\"revised\" attr.type=\"boolean\">\n"
    "    <default>false</default>\n"
    "  </key>\n"
    "  <key id=\"via\" for=\"edge\" attr.name=\"via\" attr.type=\"int\"/>\n"
    "  <key id=\"first_leg\" for=\"edge\" attr.name=\"first_leg\" attr.type=\"double\"/>\n"
    "  <key id=\"second_leg\" for=\"edge\" attr.name=\"second_leg\" attr.type=\"double\"/>\n"
    "  <graph id=\"citations\" edgedefault=\"directed\">\n";
constexpr std::string_view kTail = "  </graph>\n</graphml>\n";

void appendData(std::string& out, std::string_view key, std::string_view text) {
  out += "<data key=\"";
  out += key;
  out += "\">";
  out += text;
  out += "</data>";
}

// A text that is not a number leaves the element out altogether, since the keys it is used for are
// declared as double and other text would not fit that type.
void appendNumberData(std::string& out, std::string_view key, std::string_view text) {
  if (isPlainNumber(text)) appendData(out, key, text);
}

}  // namespace

// Works byte by byte on text already made valid UTF-8: the characters replaced are ASCII, which
// never occur inside a multi-byte sequence. Everything is done in one pass, so the & of an
// inserted entity is not escaped again: "a<b" gives "a&lt;b".
std::string xmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : xmlSafeUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

// "-12.5" loses its minus and splits into "12" and "5", which passes. "5.", ".5", "+3", "1e5" and
// the empty text are all refused.
bool isPlainNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  // Without a point, `point` is npos and `whole` is the entire text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // True for an empty text as well, which is why the return below tests separately for digits
  // before the point and, where there is a point, after it.
  const auto digits = [](std::string_view s) {
    for (char c : s) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  };
  return !whole.empty() && digits(whole) && digits(fraction) &&
         (point == std::string_view::npos || !fraction.empty());
}

// Nodes are written before edges, both in the order of `results`. An edge refers to its ends by
// node number, the same text that the node ids are made of.
std::string citationsGraphml(const RunResults& results, LabelBytes labels) {
  std::string out(kHead);
  for (const ResultNode& node : results.nodes) {
    const std::string number = std::to_string(node.number);
    out += "    <node id=\"" + number + "\">";
    appendData(out, "label", xmlEscaped(labelToUtf8(node.label, labels)));
    appendData(out, "number", number);
    // The year is looked for in the label as it was read, not in its converted and escaped form.
    if (const auto year = labelYear(node.label)) appendData(out, "year", std::to_string(*year));
    out += "</node>\n";
  }
  // Edge ids count the arcs from e1, so they depend on the order of the arcs and not on their
  // ends.
  long edge = 0;
  for (const ResultArc& arc : results.arcs) {
    out += "    <edge id=\"e" + std::to_string(++edge) + "\" source=\"" +
           std::to_string(arc.citing) + "\" target=\"" + std::to_string(arc.cited) + "\">";
    appendNumberData(out, "value", arc.value);
    // Written for unrevised arcs too, although the key declares false as the default.
    appendData(out, "revised", arc.revised ? "true" : "false");
    if (arc.revised) {
      appendData(out, "via", std::to_string(arc.via));
      appendNumberData(out, "first_leg", arc.firstLeg);
      appendNumberData(out, "second_leg", arc.secondLeg);
    }
    out += "</edge>\n";
  }
  out += kTail;
  return out;
}

}  // namespace zephranol
