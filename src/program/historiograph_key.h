// The key beside the historiograph, as one table in Graphviz's HTML-like
// label language, so that every renderer (SVG, PDF, PNG) draws it with the
// picture: the caption (what is drawn, the run's direction and size), the
// scale of the arcs' values with their colours and widths, what red and
// dotted means, and the numbered papers with their labels, in as many
// columns as the layout asks. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "program/historiograph.h"
#include "program/value_scale.h"

namespace zephranol {

inline constexpr double kKeyFontSize = 9;      // points: 12 pixels at a browser's 96 dpi
inline constexpr double kCaptionFontSize = 11;
// Labels longer than this are cut in the table (whole on hover).
inline constexpr std::size_t kTableLabelLength = 64;

struct KeyContents {
  bool revisedArcs = false;  // the legend explains red and dotted
  bool valuelessArcs = false;
  bool revisedSolid = false;  // a large drawing's revised arcs: red, not dotted, no "via k"
  bool viaTextsLeftOut = false;  // some "via k" found no room beside its arc
  std::size_t tableRows = 1;  // papers per column of the table
};

std::string keyLabel(const Historiograph& plan, const ValueScale& scale, const KeyContents& what);

// The label as the table shows it: cut to kTableLabelLength characters
// (whole UTF-8 characters) with "…" where it was longer.
std::string tableLabel(std::string_view label);

// Text made safe for an HTML-like label, whatever its bytes (what XML
// forbids as U+FFFD, as in xmlEscaped).
std::string htmlEscaped(std::string_view text);

}  // namespace zephranol
