// Rows by year, order within rows, and arcs routed around the papers.
#include "program/historiograph_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

namespace zephranol {

namespace {

constexpr double kDigitWidth = 0.56 * kPaperFontSize;  // Helvetica's digits
constexpr double kSmallestCircle = 24;                 // diameter, points
constexpr double kPaperGap = 16;                       // between two circles of a row
constexpr double kRowGap = 30;                         // between two rows
constexpr double kYearColumn = 70;                     // width of the column of years
constexpr double kClearance = 3;                       // arcs keep this far from a circle
constexpr double kSampleStep = 2;                      // points between tested curve points
// The shape sought for the whole picture, width over height, and what is
// taken when no choice of rows reaches it.
constexpr double kAimedShape = 1.5;
constexpr double kWidestShape = 2.6;
constexpr double kNarrowestShape = 0.6;
constexpr int kYearsPerRow[] = {1, 2, 3, 5, 10, 20, 50, 100, 1000};
constexpr std::size_t kSweeps = 4;

struct Row {
  std::string label;
  std::vector<std::size_t> papers;  // indexes into plan.papers, in order
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point bezier(const Point* p, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
          a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

// The part [from, to] of one cubic segment, as four points.
std::array<Point, 4> segmentPart(const Point* p, double from, double to) {
  // De Casteljau at `to`, then at from/to of the first half.
  const auto split = [](const std::array<Point, 4>& q, double t) {
    const auto lerp = [t](Point a, Point b) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    const Point ab = lerp(q[0], q[1]), bc = lerp(q[1], q[2]), cd = lerp(q[2], q[3]);
    const Point abc = lerp(ab, bc), bcd = lerp(bc, cd), m = lerp(abc, bcd);
    return std::pair{std::array<Point, 4>{q[0], ab, abc, m}, std::array<Point, 4>{m, bcd, cd, q[3]}};
  };
  std::array<Point, 4> q{p[0], p[1], p[2], p[3]};
  if (to < 1) q = split(q, to).first;
  if (from > 0 && to > 0) q = split(q, from / to).second;
  return q;
}

double polygonLength(const Point* p) {
  return distance(p[0], p[1]) + distance(p[1], p[2]) + distance(p[2], p[3]);
}

// Circles found by the cell of a grid they stand in.
class CircleGrid {
 public:
  CircleGrid(const std::vector<Point>& centres, double cell) : centres_(centres), cell_(cell) {
    for (std::size_t i = 0; i < centres.size(); ++i) cells_[key(cellOf(centres[i].x), cellOf(centres[i].y))].push_back(i);
  }

  bool touches(Point p, double radius, std::size_t skipA, std::size_t skipB) const {
    const long cx = cellOf(p.x), cy = cellOf(p.y);
    for (long dx = -1; dx <= 1; ++dx) {
      for (long dy = -1; dy <= 1; ++dy) {
        const auto it = cells_.find(key(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (std::size_t i : it->second) {
          if (i != skipA && i != skipB && distance(p, centres_[i]) < radius) return true;
        }
      }
    }
    return false;
  }

 private:
  long cellOf(double v) const { return static_cast<long>(std::floor(v / cell_)); }
  static long long key(long x, long y) { return (static_cast<long long>(x) << 32) ^ (y & 0xffffffffLL); }

  const std::vector<Point>& centres_;
  double cell_;
  std::unordered_map<long long, std::vector<std::size_t>> cells_;
};

bool chainTouches(const std::vector<Point>& curve, const CircleGrid& grid, double radius,
                  std::size_t skipA, std::size_t skipB) {
  for (std::size_t s = 0; s + 3 < curve.size(); s += 3) {
    const std::size_t steps = std::max<std::size_t>(2, static_cast<std::size_t>(polygonLength(&curve[s]) / kSampleStep));
    for (std::size_t k = 0; k <= steps; ++k) {
      if (grid.touches(bezier(&curve[s], static_cast<double>(k) / steps), radius, skipA, skipB)) return true;
    }
  }
  return false;
}

// The rows: by period of `years` years where the papers carry years, else by
// the layers of the citations.
std::vector<Row> rowsOf(const Historiograph& plan, int years) {
  std::vector<Row> rows;
  bool anyYear = false;
  for (const DrawnPaper& p : plan.papers) anyYear = anyYear || p.year.has_value();
  if (anyYear) {
    std::map<int, std::vector<std::size_t>> periods;
    std::vector<std::size_t> none;
    for (std::size_t i = 0; i < plan.papers.size(); ++i) {
      const auto& y = plan.papers[i].year;
      if (y) periods[*y / years].push_back(i); else none.push_back(i);
    }
    for (auto& [period, members] : periods) {
      int first = std::numeric_limits<int>::max(), last = 0;
      for (std::size_t i : members) {
        first = std::min(first, *plan.papers[i].year);
        last = std::max(last, *plan.papers[i].year);
      }
      std::string label = std::to_string(first);
      if (last != first) {
        const std::string end = std::to_string(last);
        label += "\u2013" + (first / 100 == last / 100 ? end.substr(end.size() - 2) : end);
      }
      rows.push_back({label, std::move(members)});
    }
    if (!none.empty()) rows.push_back({"no year", std::move(none)});
    return rows;
  }
  // A paper one layer below the lowest paper it cites; the arcs are taken in
  // rounds until nothing moves, so that their order does not matter (and a
  // citation cycle, which a network may hold, ends after as many rounds as
  // there are papers).
  std::map<long, std::size_t> indexOf;
  for (std::size_t i = 0; i < plan.papers.size(); ++i) indexOf[plan.papers[i].number] = i;
  std::vector<std::size_t> layer(plan.papers.size(), 0);
  for (std::size_t round = 0; round < plan.papers.size(); ++round) {
    bool moved = false;
    for (const DrawnArc& arc : plan.arcs) {
      const std::size_t a = indexOf[arc.citing], b = indexOf[arc.cited];
      if (a != b && arc.citing > arc.cited && layer[a] < layer[b] + 1) {
        layer[a] = layer[b] + 1;
        moved = true;
      }
    }
    if (!moved) break;
  }
  std::map<std::size_t, std::vector<std::size_t>> layers;
  for (std::size_t i = 0; i < layer.size(); ++i) layers[layer[i]].push_back(i);
  for (auto& [l, members] : layers) rows.push_back({"", std::move(members)});
  return rows;
}

struct Grid {
  double diameter, across, down;  // circle, column step, row step
};

struct Shape {
  std::size_t perRow;  // papers a row holds
  std::size_t lines;   // rows drawn
  std::size_t tableRows, tableColumns;
  double width, height;
};

Shape shapeOf(const std::vector<Row>& rows, std::size_t perRow, std::size_t papers, const Grid& g,
              const KeySize& key) {
  Shape s{perRow, 0, 0, 1, 0, 0};
  std::size_t widest = 0;
  for (const Row& r : rows) {
    s.lines += (r.papers.size() + perRow - 1) / perRow;
    widest = std::max(widest, std::min(perRow, r.papers.size()));
  }
  const double drawingWidth = kYearColumn + static_cast<double>(widest) * g.across;
  const double drawingHeight = static_cast<double>(s.lines) * g.down;
  const double tableSpace = std::max(drawingHeight, key.headHeight + 25 * key.lineHeight) - key.headHeight;
  s.tableRows = std::max<std::size_t>(1, std::min(papers, static_cast<std::size_t>(tableSpace / key.lineHeight)));
  s.tableColumns = (papers + s.tableRows - 1) / s.tableRows;
  s.width = drawingWidth + key.gap + static_cast<double>(s.tableColumns) * key.columnWidth;
  s.height = std::max(drawingHeight, key.headHeight + static_cast<double>(s.tableRows) * key.lineHeight);
  return s;
}

double shapeDistance(const Shape& s) { return std::fabs(std::log(s.width / s.height / kAimedShape)); }

// The mean x of the neighbours of each paper that stand in `placed`.
void orderRow(Row& row, const std::vector<std::vector<std::size_t>>& neighbours,
              const std::vector<std::optional<double>>& x) {
  std::vector<std::pair<double, std::size_t>> keyed;
  for (std::size_t k = 0; k < row.papers.size(); ++k) {
    const std::size_t p = row.papers[k];
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t q : neighbours[p]) {
      if (x[q]) {
        sum += *x[q];
        ++n;
      }
    }
    keyed.push_back({n ? sum / static_cast<double>(n) : (x[p] ? *x[p] : static_cast<double>(k)), p});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < keyed.size(); ++k) row.papers[k] = keyed[k].second;
}

struct Line {
  double y;
  std::vector<std::size_t> papers;  // left to right
};

}  // namespace

bool curveTouchesCircle(const std::vector<Point>& curve, const std::vector<Point>& centres,
                        double radius, std::size_t skipA, std::size_t skipB) {
  const CircleGrid grid(centres, std::max(radius * 2, 1.0));
  return chainTouches(curve, grid, radius, skipA, skipB);
}

namespace {

class Router {
 public:
  Router(const std::vector<Point>& centres, const std::vector<Line>& lines, double radius, const Grid& g)
      : centres_(centres), lines_(lines), radius_(radius), g_(g),
        grid_(centres, std::max(g.across, g.down)) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      for (std::size_t p : lines[l].papers) lineOf_[p] = l;
    }
  }

  ArcRoute route(std::size_t a, std::size_t b) const {
    const Point from = centres_[a], to = centres_[b];
    std::vector<Point> curve;
    bool detour = false;
    if (a == b) {
      // A paper citing itself: a loop above its circle.
      const double r = radius_;
      curve = {from, {from.x - 2 * r, from.y - 3 * r}, {from.x + 2 * r, from.y - 3 * r}, to};
    } else if (!bowed(a, b, curve)) {
      curve = alongTheGaps(a, b);
      detour = true;
    }
    return finished(curve, from, to, detour);
  }

 private:
  // The straight line, or the first clear of curves bowed to either side,
  // the least bowed first.
  bool bowed(std::size_t a, std::size_t b, std::vector<Point>& curve) const {
    const Point p = centres_[a], q = centres_[b];
    const double length = distance(p, q);
    const Point normal{-(q.y - p.y) / length, (q.x - p.x) / length};
    // Bowed by a part of the gap between two papers at a time, at most by
    // half the arc's length: farther out the arcs would fill the picture's
    // sides, and the route along the gaps reads better.
    std::vector<double> heights{0};
    for (double step = 0.25; step <= 3; step += 0.25) {
      const double h = step * g_.across;
      if (h > length / 2) break;
      heights.push_back(h);
      heights.push_back(-h);
    }
    for (double h : heights) {
      // A quadratic curve through the control point at height h, as a cubic.
      const Point mid{(p.x + q.x) / 2 + normal.x * h * 2, (p.y + q.y) / 2 + normal.y * h * 2};
      const std::vector<Point> c{p, {p.x + (mid.x - p.x) * 2 / 3, p.y + (mid.y - p.y) * 2 / 3},
                                 {q.x + (mid.x - q.x) * 2 / 3, q.y + (mid.y - q.y) * 2 / 3}, q};
      if (!chainTouches(c, grid_, radius_ + kClearance, a, b)) {
        curve = c;
        return true;
      }
    }
    return false;
  }

  // Straight pieces: from the citing paper to a corner between its row and
  // the next towards the cited one, along that gap between the rows, through
  // each row on the way at a gap between two of its papers, and from a
  // corner beside the cited paper into it.
  std::vector<Point> alongTheGaps(std::size_t a, std::size_t b) const {
    const Point p = centres_[a], q = centres_[b];
    const std::size_t la = lineOf_.at(a), lb = lineOf_.at(b);
    const double half = g_.down / 2;
    const double side = q.x >= p.x ? 1 : -1;
    std::vector<Point> points{p};
    // Up when the cited paper stands above or in the same row.
    const bool up = lb <= la;
    const double step = up ? -half : half;
    Point at{p.x + side * g_.across / 2, p.y + step};
    points.push_back(at);
    for (std::size_t l = la; l != lb;) {
      l = up ? l - 1 : l + 1;
      if (l == lb) break;
      const double gx = gapNear(lines_[l], at.x, q.x);
      points.push_back({gx, at.y});
      at = {gx, at.y + 2 * step};
      points.push_back(at);
    }
    const double entry = at.x <= q.x ? q.x - g_.across / 2 : q.x + g_.across / 2;
    // In the same row the path comes back down from the gap above.
    points.push_back({entry, at.y});
    points.push_back(q);
    std::vector<Point> curve{points.front()};
    for (std::size_t i = 1; i < points.size(); ++i) {
      const Point s = points[i - 1], e = points[i];
      curve.push_back({s.x + (e.x - s.x) / 3, s.y + (e.y - s.y) / 3});
      curve.push_back({s.x + (e.x - s.x) * 2 / 3, s.y + (e.y - s.y) * 2 / 3});
      curve.push_back(e);
    }
    return curve;
  }

  // The x of the gap of a row (between two papers, or beyond either end)
  // nearest to where the path is heading.
  double gapNear(const Line& line, double from, double towards) const {
    std::vector<double> gaps;
    const auto& ps = line.papers;
    gaps.push_back(centres_[ps.front()].x - g_.across / 2);
    for (std::size_t k = 0; k + 1 < ps.size(); ++k) gaps.push_back((centres_[ps[k]].x + centres_[ps[k + 1]].x) / 2);
    gaps.push_back(centres_[ps.back()].x + g_.across / 2);
    const double aim = (from + towards) / 2;
    return *std::min_element(gaps.begin(), gaps.end(), [aim](double x, double y) { return std::fabs(x - aim) < std::fabs(y - aim); });
  }

  // The curve cut where it leaves the citing circle and where the arrow head
  // begins before the cited one.
  ArcRoute finished(const std::vector<Point>& curve, Point from, Point to, bool detour) const {
    constexpr int kSteps = 400;
    const Point* first = &curve[0];
    const Point* last = &curve[curve.size() - 4];
    double t0 = 0;
    for (int k = 0; k <= kSteps; ++k) {
      t0 = static_cast<double>(k) / kSteps;
      if (distance(bezier(first, t0), from) >= radius_) break;
    }
    double t1 = 1;
    for (int k = kSteps; k >= 0; --k) {
      t1 = static_cast<double>(k) / kSteps;
      if (distance(bezier(last, t1), to) >= radius_ + kArrowLength) break;
    }
    ArcRoute route;
    route.detour = detour;
    if (curve.size() == 4) {
      const auto part = segmentPart(first, t0, std::max(t1, t0));
      route.curve.assign(part.begin(), part.end());
    } else {
      const auto head = segmentPart(first, t0, 1);
      route.curve.assign(head.begin(), head.end());
      route.curve.insert(route.curve.end(), curve.begin() + 4, curve.end() - 3);
      const auto tail = segmentPart(last, 0, t1);
      route.curve.insert(route.curve.end(), tail.begin() + 1, tail.end());
    }
    const Point end = route.curve.back();
    const double d = std::max(distance(end, to), 1e-9);
    route.tip = {to.x + (end.x - to.x) / d * radius_, to.y + (end.y - to.y) / d * radius_};
    return route;
  }

  const std::vector<Point>& centres_;
  const std::vector<Line>& lines_;
  double radius_;
  Grid g_;
  CircleGrid grid_;
  std::unordered_map<std::size_t, std::size_t> lineOf_;
};

// Puts each revised arc's "via k" beside its curve: near the middle first,
// then further along either way, on either side, at the first place where
// its box covers no paper's circle, no year and no "via k" put before; an
// arc for which no place is free keeps its text on hover only. Without
// this, many revised arcs between the same rows pile their texts on one
// another and on the papers.
void placeViaLabels(const Historiograph& plan, HistoriographLayout& layout) {
  struct Box {
    double left, top, right, bottom;
  };
  constexpr double kMargin = 1.5;
  const auto overlaps = [](const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  const auto coversCircle = [&layout](const Box& b, Point c) {
    const double x = std::clamp(c.x, b.left, b.right), y = std::clamp(c.y, b.top, b.bottom);
    return distance({x, y}, c) < layout.radius + kMargin;
  };
  std::vector<Box> taken;
  for (const RowLabel& row : layout.rows) {
    const double half = static_cast<double>(row.text.size()) * kPaperCharacterWidth / 2;
    taken.push_back({row.at.x - half, row.at.y - kPaperLineHeight / 2, row.at.x + half,
                     row.at.y + kPaperLineHeight / 2});
  }
  constexpr std::array kAlong = {0.5, 0.38, 0.62, 0.26, 0.74, 0.15, 0.85};
  for (std::size_t i = 0; i < plan.arcs.size(); ++i) {
    const DrawnArc& arc = plan.arcs[i];
    ArcRoute& route = layout.arcs[i];
    if (!arc.revised || route.curve.size() < 4) continue;
    const double width =
        static_cast<double>(("via " + std::to_string(arc.via)).size()) * kPaperCharacterWidth;
    const std::size_t segments = route.curve.size() / 3;
    for (double along : kAlong) {
      const double at = along * static_cast<double>(segments);
      const std::size_t segment = std::min(segments - 1, static_cast<std::size_t>(at));
      const Point p = bezier(&route.curve[segment * 3], at - static_cast<double>(segment));
      for (const Point offset : {Point{width / 2 + 3, -kPaperLineHeight / 2 - 1},
                                 Point{-width / 2 - 3, -kPaperLineHeight / 2 - 1},
                                 Point{width / 2 + 3, kPaperLineHeight / 2 + 1},
                                 Point{-width / 2 - 3, kPaperLineHeight / 2 + 1}}) {
        const Point c{p.x + offset.x, p.y + offset.y};
        const Box box{c.x - width / 2 - kMargin, c.y - kPaperLineHeight / 2 - kMargin,
                      c.x + width / 2 + kMargin, c.y + kPaperLineHeight / 2 + kMargin};
        bool free = true;
        for (const Point& centre : layout.papers) free = free && !coversCircle(box, centre);
        for (const Box& other : taken) free = free && !overlaps(box, other);
        if (free) {
          route.viaLabel = c;
          taken.push_back(box);
          break;
        }
      }
      if (route.viaLabel) break;
    }
  }
}

}  // namespace

HistoriographLayout layOutHistoriograph(const Historiograph& plan, const KeySize& key) {
  HistoriographLayout layout;
  std::size_t digits = 1;
  for (const DrawnPaper& p : plan.papers) digits = std::max(digits, std::to_string(p.number).size());
  Grid g;
  g.diameter = std::max(kSmallestCircle, static_cast<double>(digits) * kDigitWidth + 8);
  g.across = g.diameter + kPaperGap;
  g.down = g.diameter + kRowGap;
  layout.radius = g.diameter / 2;
  if (plan.papers.empty()) return layout;

  // The rows and how many papers each holds, for the shape nearest the aim.
  std::vector<Row> rows;
  std::optional<Shape> best;
  for (int years : kYearsPerRow) {
    std::vector<Row> candidate = rowsOf(plan, years);
    std::size_t most = 1;
    for (const Row& r : candidate) most = std::max(most, r.papers.size());
    std::optional<Shape> bestHere;
    for (std::size_t perRow = 1; perRow <= most; ++perRow) {
      const Shape s = shapeOf(candidate, perRow, plan.papers.size(), g, key);
      if (!bestHere || shapeDistance(s) < shapeDistance(*bestHere)) bestHere = s;
    }
    if (!best || shapeDistance(*bestHere) < shapeDistance(*best)) {
      best = bestHere;
      rows = std::move(candidate);
      layout.yearsPerRow = years;
    }
    const double aspect = best->width / best->height;
    if (aspect >= kNarrowestShape && aspect <= kWidestShape) break;
  }
  layout.tableRows = best->tableRows;
  layout.tableColumns = best->tableColumns;

  // Order within the rows: sweeps down (by the papers cited above) and up
  // (by the papers citing from below).
  std::map<long, std::size_t> indexOf;
  for (std::size_t i = 0; i < plan.papers.size(); ++i) indexOf[plan.papers[i].number] = i;
  std::vector<std::vector<std::size_t>> neighbours(plan.papers.size());
  for (const DrawnArc& arc : plan.arcs) {
    const std::size_t a = indexOf[arc.citing], b = indexOf[arc.cited];
    if (a == b) continue;
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  const std::size_t perRow = best->perRow;
  std::vector<Line> lines;
  std::vector<std::optional<double>> x(plan.papers.size());
  const auto place = [&]() {
    lines.clear();
    layout.rows.clear();
    double y = g.down / 2;
    for (const Row& r : rows) {
      layout.rows.push_back({r.label, {kYearColumn / 2, y}});
      for (std::size_t start = 0; start < r.papers.size(); start += perRow) {
        const std::size_t count = std::min(perRow, r.papers.size() - start);
        Line line{y, {}};
        const double shift = static_cast<double>(perRow - count) / 2;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t p = r.papers[start + k];
          x[p] = kYearColumn + (shift + static_cast<double>(k) + 0.5) * g.across;
          line.papers.push_back(p);
        }
        lines.push_back(std::move(line));
        y += g.down;
      }
    }
  };
  place();
  for (std::size_t sweep = 0; sweep < kSweeps; ++sweep) {
    const bool down = sweep % 2 == 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      Row& row = rows[down ? k : rows.size() - 1 - k];
      // Only the rows already swept count: those above going down, below going up.
      std::vector<std::optional<double>> seen(x.size());
      for (const Row& other : rows) {
        const bool before = down ? &other < &row : &other > &row;
        if (!before) continue;
        for (std::size_t p : other.papers) seen[p] = x[p];
      }
      for (std::size_t p : row.papers) seen[p] = std::nullopt;
      // Neighbours in other rows only; a paper's own x breaks ties.
      std::vector<std::vector<std::size_t>> outside(neighbours.size());
      for (std::size_t p : row.papers) {
        for (std::size_t q : neighbours[p]) {
          if (seen[q]) outside[p].push_back(q);
        }
      }
      orderRow(row, outside, x);
    }
    place();
  }

  layout.papers.resize(plan.papers.size());
  for (const Line& line : lines) {
    for (std::size_t p : line.papers) layout.papers[p] = {*x[p], line.y};
  }
  layout.left = 0;
  layout.top = 0;
  layout.right = kYearColumn + static_cast<double>(perRow) * g.across;
  layout.bottom = static_cast<double>(lines.size()) * g.down;

  const Router router(layout.papers, lines, layout.radius, g);
  layout.arcs.reserve(plan.arcs.size());
  for (const DrawnArc& arc : plan.arcs) {
    layout.arcs.push_back(router.route(indexOf[arc.citing], indexOf[arc.cited]));
    // A curve lies within its control points.
    for (const Point& p : layout.arcs.back().curve) {
      layout.left = std::min(layout.left, p.x);
      layout.right = std::max(layout.right, p.x);
      layout.top = std::min(layout.top, p.y);
      layout.bottom = std::max(layout.bottom, p.y);
    }
  }
  placeViaLabels(plan, layout);
  return layout;
}

}  // namespace zephranol
