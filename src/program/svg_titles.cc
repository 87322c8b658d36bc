// Replacing the titles of an SVG's groups, found by their ids.
#include "program/svg_titles.h"

#include "program/citation_graphml.h"

namespace zephranol {

namespace {

constexpr std::string_view kGroupStart = "<g id=\"";
constexpr std::string_view kTitleStart = "<title>";
constexpr std::string_view kTitleEnd = "</title>";

}  // namespace

std::string retitledSvg(std::string_view svg, const std::map<std::string, std::string>& titles) {
  std::string out;
  out.reserve(svg.size() + svg.size() / 2);
  std::size_t done = 0;  // svg[0, done) is in out
  std::size_t at = 0;
  while ((at = svg.find(kGroupStart, at)) != std::string_view::npos) {
    const std::size_t idStart = at + kGroupStart.size();
    const std::size_t idEnd = svg.find('"', idStart);
    if (idEnd == std::string_view::npos) break;
    at = idEnd;
    const auto title = titles.find(std::string(svg.substr(idStart, idEnd - idStart)));
    if (title == titles.end()) continue;
    // The title is the group's first element: it must come before the
    // group's first child element other than it, or it is not this group's.
    const std::size_t tagEnd = svg.find('>', idEnd);
    if (tagEnd == std::string_view::npos) break;
    const std::size_t next = svg.find('<', tagEnd);
    if (next == std::string_view::npos || svg.substr(next, kTitleStart.size()) != kTitleStart) {
      continue;
    }
    const std::size_t textStart = next + kTitleStart.size();
    const std::size_t textEnd = svg.find(kTitleEnd, textStart);
    if (textEnd == std::string_view::npos) break;
    out.append(svg.substr(done, textStart - done));
    out += xmlEscaped(title->second);
    done = textEnd;
    at = textEnd;
  }
  out.append(svg.substr(done));
  return out;
}

}  // namespace zephranol
