// Writing the arcs as CSV rows.
#include "program/citation_csv.h"

#include <map>

#include "program/citation_graphml.h"
#include "program/historiograph.h"

namespace zephranol {

namespace {
constexpr std::string_view kRowEnd = "\r\n";
constexpr std::string_view kHeader =
    "citing,cited,citing_label,cited_label,value,revised,via,first_leg,second_leg,citing_year,"
    "cited_year";

// A value text as the reports hold it. A run writes plain ASCII numbers,
// which stay numbers (a negative one included); the bytes of a report
// changed by hand are made UTF-8 as a label's would be, so that the file
// stays UTF-8 whatever the reports hold, and are a text cell like a label.
std::string valueField(std::string_view text) {
  if (isPlainNumber(text)) return std::string(text);
  return csvTextField(
      labelToUtf8(text, isValidUtf8(text) ? LabelBytes::Utf8 : LabelBytes::Windows1252));
}

// What a spreadsheet would take for the start of a formula in a cell.
bool startsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}
}  // namespace

std::string csvTextField(std::string_view text) {
  if (!startsLikeAFormula(text)) return csvField(text);
  return csvQuoted("'" + std::string(text));
}

std::string citationsCsv(const RunResults& results, LabelBytes labels) {
  std::map<long, std::string> labelOf;
  std::map<long, std::string> yearOf;
  for (const ResultNode& node : results.nodes) {
    labelOf[node.number] = csvTextField(labelToUtf8(node.label, labels));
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
