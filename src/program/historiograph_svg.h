// The historiograph drawn: laid out by historiograph_layout.h, the key of
// historiograph_key.h beside it, and rendered by Graphviz's own renderers
// (through its library, the positions and arcs given) as SVG, PDF or PNG,
// with the hover texts put into the SVG.
//
// The drawing is built only where Graphviz's library was found when the
// program was configured; kDrawingBuiltIn says whether it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program/historiograph.h"

namespace zephranol {

#ifdef ZEPHRANOL_HAS_GRAPHVIZ
inline constexpr bool kDrawingBuiltIn = true;
#else
inline constexpr bool kDrawingBuiltIn = false;
#endif

enum class PictureFormat { Svg, Pdf, Png };

// The format a file name asks for by its extension (.svg, .pdf, .png, in
// any case); nothing for another.
inline std::optional<PictureFormat> pictureFormatOf(std::string_view file) {
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || file.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string extension;
  for (char c : file.substr(dot + 1)) extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "svg") return PictureFormat::Svg;
  if (extension == "pdf") return PictureFormat::Pdf;
  if (extension == "png") return PictureFormat::Png;
  return std::nullopt;
}

// The picture's bytes, its groups named as historiograph.h says; nothing,
// with problem set, when Graphviz cannot render it, or in a build without
// it.
#ifdef ZEPHRANOL_HAS_GRAPHVIZ
std::optional<std::string> historiographPicture(const Historiograph& plan, PictureFormat format,
                                                std::string& problem);
#else
inline std::optional<std::string> historiographPicture(const Historiograph&, PictureFormat,
                                                       std::string& problem) {
  problem = "this zephranol was built without Graphviz's library";
  return std::nullopt;
}
#endif

}  // namespace zephranol
