// The historiograph laid out and drawn as SVG by Graphviz's layered layout
// (the dot engine, through its library), with the hover texts put in.
//
// The drawing is built only where Graphviz's library was found when the
// program was configured; kDrawingBuiltIn says whether it was.
#pragma once

#include <optional>
#include <string>

#include "program/historiograph.h"

namespace zephranol {

#ifdef ZEPHRANOL_HAS_GRAPHVIZ
inline constexpr bool kDrawingBuiltIn = true;
#else
inline constexpr bool kDrawingBuiltIn = false;
#endif

// The SVG text, its groups named as historiograph.h says; nothing, with
// problem set, when Graphviz cannot lay the network out, or in a build
// without it.
#ifdef ZEPHRANOL_HAS_GRAPHVIZ
std::optional<std::string> historiographSvg(const Historiograph& plan, std::string& problem);
#else
inline std::optional<std::string> historiographSvg(const Historiograph&, std::string& problem) {
  problem = "this zephranol was built without Graphviz's library";
  return std::nullopt;
}
#endif

}  // namespace zephranol
