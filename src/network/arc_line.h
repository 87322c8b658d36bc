// One line after the arcs header of the network file, taken apart into the
// text before its first space and the text after it, and put together again
// with the arc's value. The node numbers are read from the same split of a
// tidied copy of the line, so that arcs in right-aligned columns (as Pajek
// saves them) or separated by tabs name their nodes too, while the line
// written back keeps the bytes of the line itself.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace zephranol {

struct ArcLineParts {
  std::string citing;  // before the first space; empty without a space
  std::string cited;   // after the first space (the whole line without one),
                       // trailing spaces removed, leading spaces kept
};

ArcLineParts splitArcLine(std::string_view line);

// The texts the two node numbers are read from: splitArcLine of the line
// with every tab taken as a space and its leading spaces removed. For a
// line of two numbers one space apart with nothing before them these are
// the parts of splitArcLine itself.
ArcLineParts arcNodeTexts(std::string_view line);

// citing + " " + cited + " " + the value's own text without leading blanks.
std::string weightedArcLine(const ArcLineParts& parts, const NumValue& value);

}  // namespace zephranol
