// One line after the arcs header of the network file, taken apart into the
// text before its first space and the text after it, and put together again
// with the arc's value. The node numbers are read from the two parts.
#pragma once

#include <string>
#include <string_view>

#include "values/value.h"

namespace zephranol {

struct ArcLineParts {
  std::string citing;  // before the first space; empty without a space
  std::string cited;   // after the first space (the whole line without one),
                       // trailing spaces removed, leading spaces kept
};

ArcLineParts splitArcLine(std::string_view line);

// citing + " " + cited + " " + the value's own text without leading blanks.
std::string weightedArcLine(const ArcLineParts& parts, const NumValue& value);

}  // namespace zephranol
