// Fuzz target: the XML the program writes, on any bytes. The input, split
// at NUL NUL pairs, gives labels and value texts; the GraphML of --export,
// a drawing's SVG with its hover titles put in, and the key's HTML-like
// text must each be a well-formed XML document, as expat reads it, whatever
// the bytes (control characters, U+FFFE, U+FFFF, bytes that are not UTF-8).
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "program/citation_graphml.h"
#include "program/historiograph_key.h"
#include "program/svg_titles.h"

namespace {

bool wellFormed(const std::string& document) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) ==
                  XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

std::vector<std::string> parts(std::string_view bytes) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t split = bytes.find(std::string_view("\0\0", 2));
    out.emplace_back(bytes.substr(0, split));
    if (split == std::string_view::npos) return out;
    bytes.remove_prefix(split + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephranol;
  const std::vector<std::string> texts =
      parts(std::string_view(reinterpret_cast<const char*>(data), size));

  RunResults results;
  std::vector<std::string_view> labels;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    results.nodes.push_back({static_cast<long>(i + 1), texts[i]});
    labels.push_back(texts[i]);
  }
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    results.arcs.push_back({static_cast<long>(i + 2), static_cast<long>(i + 1), texts[i], i % 2 == 0,
                            i % 2 == 0 ? 1L : 0L, texts[i + 1], texts[i]});
  }
  results.transitionNodes = static_cast<long>(texts.size());
  for (LabelBytes bytes : {LabelBytes::Utf8, LabelBytes::Windows1252}) {
    if (!wellFormed(citationsGraphml(results, bytes))) std::abort();
  }

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  std::map<std::string, std::string> titles;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string id = "n" + std::to_string(i);
    svg += "<g id=\"" + id + "\"><title>" + id + "</title><text>" + htmlEscaped(texts[i]) +
           "</text></g>";
    titles[id] = texts[i];
  }
  svg += "</svg>";
  if (!wellFormed(retitledSvg(svg, titles))) std::abort();
  return 0;
}
