// Where the historiograph puts its papers and how its arcs run. Pure: from
// the plan to points, in points (1/72 inch), y growing downwards.
//
// The papers stand in rows by year, the earliest at the top, beside a
// column of the years; a year with more papers than a row holds takes
// several rows, and where one row per year would make the picture far
// taller than wide (many years with a paper or two each), neighbouring
// years share a row ("1961-65"). Without years the rows are the layers of
// the citations: a paper one row below the lowest paper it cites. Within a
// row the papers are ordered by where the papers they cite and are cited by
// stand, a few sweeps down and up, so that arcs are short and cross less.
//
// Every arc is routed so that it passes through no paper's circle but its
// own two: straight where the straight line is clear, else along the
// first clear of a few curves bowed to either side, else along the gaps
// between the rows and between the papers of a row, which are clear by
// construction (the circles are narrower than both gaps).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "program/historiograph.h"

namespace zephranol {

struct Point {
  double x = 0;
  double y = 0;
};

struct RowLabel {
  std::string text;  // "1998", "1961–65", "no year"
  Point at;          // the text's centre
};

struct ArcRoute {
  // A cubic Bézier chain from the citing paper's circle to where the arrow
  // head begins: 1 + 3k points.
  std::vector<Point> curve;
  Point tip;      // the arrow's point, on the cited paper's circle
  bool detour = false;  // routed along the gaps
  // The centre of a revised arc's "via k", beside the curve where the text
  // covers no paper and no other arc's "via k"; none where no such place
  // is near the curve (the text stays on hover).
  std::optional<Point> viaLabel;
};

// The space the table of papers beside the drawing takes, estimated before
// it is drawn, so that the rows are chosen for the whole picture's shape.
struct KeySize {
  double columnWidth = 300;  // one column of the table
  double lineHeight = 13;    // one paper
  double headHeight = 150;   // caption and legend above the table
  double gap = 30;           // between the drawing and the table
};

struct HistoriographLayout {
  double radius = 0;                 // of every paper's circle
  std::vector<Point> papers;         // the centre of each of plan.papers
  std::vector<RowLabel> rows;        // the column of years, at x < the papers'
  std::vector<ArcRoute> arcs;        // one per plan.arcs
  double left = 0, top = 0, right = 0, bottom = 0;  // the drawing's extent
  std::size_t tableColumns = 1;      // columns the table of papers is split into
  std::size_t tableRows = 0;         // papers per column
  int yearsPerRow = 1;               // 1, or the years a row spans
};

inline constexpr double kPaperFontSize = 10;  // numbers and years, points
// An arrow head's length.
inline constexpr double kArrowLength = 7;
// The width of a digit or letter of the papers' font, on average, and the
// height of a line of it, in points.
inline constexpr double kPaperCharacterWidth = 5.6;
inline constexpr double kPaperLineHeight = 12;

HistoriographLayout layOutHistoriograph(const Historiograph& plan, const KeySize& key);

// Whether the cubic Bézier chain comes nearer than `radius` to any of
// `centres` but those numbered `skipA` and `skipB`: used by the routing and
// by its tests.
bool curveTouchesCircle(const std::vector<Point>& curve, const std::vector<Point>& centres,
                        double radius, std::size_t skipA, std::size_t skipB);

}  // namespace zephranol
