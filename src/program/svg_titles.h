// Hover texts put into a drawing: Graphviz titles every node and edge group
// of its SVG with the object's name ("3->1"); the historiograph shows the
// paper's label and the arc's values instead. Pure, over the SVG text.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zephranol {

// svg with the <title> of every group <g id="ID" ...> whose ID is a key of
// titles replaced by the key's text, escaped; other groups are kept as they
// are. titles: UTF-8 texts by group id, escaped as the GraphML export
// escapes its texts.
std::string retitledSvg(std::string_view svg, const std::map<std::string, std::string>& titles);

}  // namespace zephranol
