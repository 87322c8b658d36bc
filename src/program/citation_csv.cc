// Writing the arcs as CSV rows.
#include "program/citation_csv.h"

#include <map>

#include "program/historiograph.h"

namespace zephranol {

namespace {
constexpr std::string_view kRowEnd = "\r\n";
constexpr std::string_view kHeader =
    "citing,cited,citing_label,cited_label,value,revised,via,first_leg,second_leg,citing_year,"
    "cited_year";

// A value text as the reports hold it. A run writes plain ASCII numbers; the
// bytes of a report changed by hand are made UTF-8 as a label's would be,
// so that the file stays UTF-8 whatever the reports hold.
std::string valueField(std::string_view text) {
  return csvField(labelToUtf8(text, isValidUtf8(text) ? LabelBytes::Utf8 : LabelBytes::Windows1252));
}
}  // namespace

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string citationsCsv(const RunResults& results, LabelBytes labels) {
  std::map<long, std::string> labelOf;
  std::map<long, std::string> yearOf;
  for (const ResultNode& node : results.nodes) {
    labelOf[node.number] = csvField(labelToUtf8(node.label, labels));
    if (const auto year = labelYear(node.label)) yearOf[node.number] = std::to_string(*year);
  }
  std::string out(kHeader);
  out += kRowEnd;
  for (const ResultArc& arc : results.arcs) {
    out += std::to_string(arc.citing) + ',' + std::to_string(arc.cited) + ',';
    out += labelOf[arc.citing] + ',' + labelOf[arc.cited] + ',';
    out += valueField(arc.value) + ',';
    out += arc.revised ? "true," : "false,";
    if (arc.revised) {
      out += std::to_string(arc.via) + ',' + valueField(arc.firstLeg) + ',' + valueField(arc.secondLeg);
    } else {
      out += ",,";
    }
    out += ',' + yearOf[arc.citing] + ',' + yearOf[arc.cited];
    out += kRowEnd;
  }
  return out;
}

}  // namespace zephranol
