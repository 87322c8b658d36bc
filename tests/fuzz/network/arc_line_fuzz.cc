// Fuzz target: the arc lines of the network phase. Any text of a line table
// record is split into the part before its first space and the rest without
// trailing spaces, exactly as a plain model splits it; the node numbers read
// from both parts become record and field positions without overflow; and
// the weighted line is the two parts and the value's text, one space apart.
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

  (void)wholePosition(textToNumber(parts.citing));
  (void)wholePosition(textToNumber(parts.cited));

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
