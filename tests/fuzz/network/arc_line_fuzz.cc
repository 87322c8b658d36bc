// Fuzz target: the arc lines of the network phase. Any text of a line table
// record is split into the part before its first space and the rest without
// trailing spaces, exactly as a plain model splits it; the node numbers are
// read from the model's split of the line with tabs as spaces and without
// its leading spaces, and become record and field positions without
// overflow; and the weighted line is the two parts of the line itself and
// the value's text, one space apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "network/arc_line.h"
#include "network/phase_fields.h"
#include "values/number_text.h"

namespace {

using namespace zephranol;

constexpr std::size_t kLineLength = 254;
constexpr std::uint16_t kValueWidth = 10;
constexpr std::uint16_t kValueDecimals = 8;

std::string withoutTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

ArcLineParts modelParts(std::string_view line) {
  ArcLineParts parts;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    parts.cited = withoutTrailingSpaces(line);
  } else {
    parts.citing = std::string(line.substr(0, space));
    parts.cited = withoutTrailingSpaces(line.substr(space + 1));
  }
  return parts;
}

// The line as the node numbers see it: tabs are spaces, leading spaces go.
std::string modelNodeLine(std::string_view line) {
  std::string tidy;
  for (char c : line) tidy += c == '\t' ? ' ' : c;
  const std::size_t first = tidy.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : tidy.substr(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes give the arc's value, the rest the line as a record holds it.
  double real = 0.0;
  if (size >= sizeof real) {
    std::memcpy(&real, data, sizeof real);
    data += sizeof real;
    size -= sizeof real;
  }
  std::string line(reinterpret_cast<const char*>(data), size);
  if (line.size() > kLineLength) line.resize(kLineLength);
  line.resize(kLineLength, ' ');

  const ArcLineParts parts = splitArcLine(line);
  const ArcLineParts expected = modelParts(line);
  if (parts.citing != expected.citing || parts.cited != expected.cited) std::abort();

  const ArcLineParts nodes = arcNodeTexts(line);
  const ArcLineParts expectedNodes = modelParts(modelNodeLine(line));
  if (nodes.citing != expectedNodes.citing || nodes.cited != expectedNodes.cited) std::abort();
  // A line of two numbers one space apart, nothing before: the same texts.
  if (!line.empty() && line.front() != ' ' && line.find('\t') == std::string::npos &&
      (nodes.citing != parts.citing || nodes.cited != parts.cited))
    std::abort();

  (void)wholePosition(textToNumber(nodes.citing));
  (void)wholePosition(textToNumber(nodes.cited));

  const NumValue value = NumValue::dbl(real, kValueWidth, kValueDecimals);
  const std::string weighted = weightedArcLine(parts, value);
  const std::string front = parts.citing + " " + parts.cited + " ";
  if (weighted.compare(0, front.size(), front) != 0) std::abort();
  const std::string valueText = weighted.substr(front.size());
  if (valueText.empty() || valueText.front() == ' ') std::abort();
  if (valueText != numberToText(value).substr(numberToText(value).find_first_not_of(' ')))
    std::abort();
  return 0;
}
