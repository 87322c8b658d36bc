// Drawing the differences between the screen model and the terminal.
#include "run/console/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "run/console/cp437.h"

namespace zephranol {

namespace {

// A front cell whose content the program does not know.
constexpr Cell kUnknownCell{0, 0xFF};
constexpr Cell kBlankCell{' ', kStandardColour};

// The PC colour numbers (blue = 1, red = 4) in ANSI order (red = 1, blue = 4).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBrightBit = 0x08;
constexpr int kForeground = 30;
constexpr int kBrightForeground = 90;
constexpr int kBackground = 40;
constexpr int kBackgroundMask = 0x70;
// The longest gap between changed cells that is written again rather than
// moved over (a cursor movement takes at least six bytes).
constexpr int kMaxRewrite = 6;
constexpr std::uint8_t kFirstAscii = 0x20;
constexpr std::uint8_t kLastAscii = 0x7E;

// Without colours: the standard look (SGR 0), reverse video for the dialog's box
// (any colour on a non-black background), and the highlighted choice plain
// and bold, so that it stands out of the reversed box.
constexpr const char* kMonoReverse = "\x1b[0;7m";
constexpr const char* kMonoHighlight = "\x1b[0;1m";

// The first and last of a run of cells to show: keeps `offset` if the run
// [first, last] lies in [offset, offset + size), else moves it just enough
// (to the run's start when the run is longer than the window).
int viewportOffset(int offset, int first, int last, int gridSize, int windowSize) {
  if (windowSize >= gridSize) return 0;
  if (last - first + 1 > windowSize) last = first + windowSize - 1;
  if (first < offset) offset = first;
  if (last > offset + windowSize - 1) offset = last - windowSize + 1;
  return std::clamp(offset, 0, gridSize - windowSize);
}

char asciiStandIn(std::uint8_t b) {
  if (b >= 0x20 && b < 0x7F) return static_cast<char>(b);
  switch (b) {
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xDA:
    case 0xBF:
    case 0xC0:
    case 0xD9:
      return '+';
    default:
      return b == 0 ? ' ' : '?';
  }
}

}  // namespace

TerminalRenderer::TerminalRenderer(int rows, int cols, bool utf8, bool colour)
    : gridRows_(rows),
      gridCols_(cols),
      winRows_(rows),
      winCols_(cols),
      utf8_(utf8),
      colour_(colour),
      front_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), kUnknownCell) {}

std::string TerminalRenderer::resetSequence() { return "\x1b[0m\x1b[?25h"; }

void TerminalRenderer::setWindowSize(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return;
  winRows_ = rows;
  winCols_ = cols;
  front_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), kUnknownCell);
  redraw_ = true;
  termRow_ = termCol_ = -1;
  overlayShown_ = false;
}

void TerminalRenderer::invalidate() {
  std::fill(front_.begin(), front_.end(), kUnknownCell);
  redraw_ = true;
  termRow_ = termCol_ = -1;
  termAttr_ = -1;
  cursorShown_ = true;
  overlayShown_ = false;
}

void TerminalRenderer::moveTo(int row, int col) {
  if (row == termRow_ && col == termCol_) return;
  out_ += "\x1b[";
  out_ += std::to_string(row + 1);
  out_ += ';';
  out_ += std::to_string(col + 1);
  out_ += 'H';
  termRow_ = row;
  termCol_ = col;
}

void TerminalRenderer::setAttr(std::uint8_t attr) {
  if (!colour_ && attr != kStandardColour) {
    // Only three looks without colours; the highlight keeps its own value.
    if ((attr & kBackgroundMask) == 0) {
      attr = kStandardColour;
    } else if (attr != kChoiceColour) {
      attr = kBoxColour;
    }
  }
  if (attr == termAttr_) return;
  termAttr_ = attr;
  if (attr == kStandardColour) {
    out_ += "\x1b[0m";
    return;
  }
  if (!colour_) {
    out_ += attr == kChoiceColour ? kMonoHighlight : kMonoReverse;
    return;
  }
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  out_ += "\x1b[0;";
  out_ += std::to_string(((fg & kBrightBit) ? kBrightForeground : kForeground) +
                         kAnsiColour[fg & 0x07]);
  out_ += ';';
  out_ += std::to_string(kBackground + kAnsiColour[bg]);
  out_ += 'm';
}

void TerminalRenderer::putGlyph(std::uint8_t byte) {
  if (byte >= kFirstAscii && byte <= kLastAscii) {
    out_ += static_cast<char>(byte);  // the same glyph in every form
  } else if (utf8_) {
    appendUtf8(out_, cp437Glyph(byte));
  } else {
    out_ += asciiStandIn(byte);
  }
  // After the last column the terminal waits to wrap; never rely on that.
  if (++termCol_ >= winCols_) termRow_ = termCol_ = -1;
}

void TerminalRenderer::paintCell(int row, int col, const Cell& cell) {
  Cell& shown = front(row, col);
  if (cell == shown) return;
  // A few cells already shown, in the colour in force, cost less written
  // again than a cursor movement over them.
  if (row == termRow_ && termCol_ >= 0 && col > termCol_ && col - termCol_ <= kMaxRewrite) {
    bool same = true;
    for (int c = termCol_; c < col && same; ++c) same = front(row, c).attr == termAttr_;
    if (same) {
      for (int c = termCol_; c < col; ++c) putGlyph(front(row, c).byte);
    }
  }
  moveTo(row, col);
  setAttr(cell.attr);
  putGlyph(cell.byte);
  shown = cell;
}

void TerminalRenderer::lineFeedAtBottom() {
  // The new bottom row is blank in the standard colour (terminals fill it
  // with the current background).
  setAttr(kStandardColour);
  if (termRow_ != winRows_ - 1) moveTo(winRows_ - 1, 0);
  out_ += "\r\n";
  termRow_ = winRows_ - 1;
  termCol_ = 0;
}

const std::string& TerminalRenderer::update(ScreenGrid& grid) {
  out_.clear();
  if (exactFit() && !redraw_) {
    drawScrolled(grid);
  } else {
    drawViewport(grid);
  }
  if (grid.bells() > 0) out_ += '\a';
  if (termAttr_ != kStandardColour) setAttr(kStandardColour);
  placeCursor(grid);
  grid.takeChanges();
  return out_;
}

// The window has the grid's size. Sheet row p is the p-th row that left the
// grid since the last update, or, from p = k on, grid row p - k. Rows p < R
// stand on the screen now (where the rows that are about to leave, or the
// grid rows that will move up to their place, were drawn last time): only
// their changes are drawn. Each of the k line feeds then pushes the top row
// into the history and opens a blank bottom row for sheet row R + j.
void TerminalRenderer::drawScrolled(ScreenGrid& grid) {
  const long long k = grid.scrolledRows();
  const int kept = grid.leftRows();
  const int rows = gridRows_;
  for (int p = 0; p < rows; ++p) {
    if (p < k) {
      if (p >= kept) continue;  // rows not kept: the terminal has what it has
      const DirtySpan span = grid.leftSpan(p);
      for (int c = span.first; c <= span.last; ++c) paintCell(p, c, grid.leftCell(p, c));
    } else {
      const int r = p - static_cast<int>(k);
      const DirtySpan span = grid.dirtySpan(r);
      for (int c = span.first; c <= span.last; ++c) paintCell(p, c, grid.cell(r, c));
    }
  }
  if (k == 0) return;

  // After the scroll the screen shows grid rows 0 .. R-1: the rows that were
  // on it move up, the rest are the rows written on the fresh bottom rows.
  const int stay = k < rows ? rows - static_cast<int>(k) : 0;
  const std::size_t shift = static_cast<std::size_t>(rows - stay) * static_cast<std::size_t>(gridCols_);
  std::move(front_.begin() + static_cast<std::ptrdiff_t>(shift), front_.end(), front_.begin());
  for (long long p = rows; p < k + rows; ++p) {
    lineFeedAtBottom();
    const bool left = p < k;
    if (left && p >= kept) continue;
    const int r = static_cast<int>(p - k);
    const auto cellAt = [&](int c) -> const Cell& {
      return left ? grid.leftCell(static_cast<int>(p), c) : grid.cell(r, c);
    };
    int last = gridCols_ - 1;
    while (last >= 0 && cellAt(last) == kBlankCell) --last;
    for (int c = 0; c <= last; ++c) {
      const Cell& cell = cellAt(c);
      setAttr(cell.attr);
      putGlyph(cell.byte);
    }
  }
  for (int r = stay; r < rows; ++r) {
    for (int c = 0; c < gridCols_; ++c) front(r, c) = grid.cell(r, c);
  }
}

// The window differs from the grid, or must be drawn again: rows that left
// the grid reach the history through the top row, then the viewport is drawn
// whole when anything moved, else only its changes.
void TerminalRenderer::drawViewport(ScreenGrid& grid) {
  const GridRect& f = grid.focus();
  const GridRect focus = f.empty() ? GridRect{grid.cursorRow(), grid.cursorCol(),
                                              grid.cursorRow(), grid.cursorCol()}
                                   : f;
  const int top = viewportOffset(viewTop_, focus.top, focus.bottom, gridRows_, winRows_);
  const int left = viewportOffset(viewLeft_, focus.left, focus.right, gridCols_, winCols_);
  const bool moved = top != viewTop_ || left != viewLeft_;
  viewTop_ = top;
  viewLeft_ = left;
  if (grid.scrolledRows() > 0 || moved || redraw_) {
    writeLeftRowsToHistory(grid);
    redrawWindow(grid);
    redraw_ = false;
  } else {
    paintDirty(grid);
  }
}

void TerminalRenderer::writeLeftRowsToHistory(const ScreenGrid& grid) {
  const int kept = grid.leftRows();
  for (int p = 0; p < kept; ++p) {
    setAttr(kStandardColour);
    moveTo(0, 0);
    out_ += "\x1b[2K";
    int last = std::min(gridCols_, winCols_) - 1;
    while (last >= 0 && grid.leftCell(p, last) == kBlankCell) --last;
    for (int c = 0; c <= last; ++c) {
      const Cell& cell = grid.leftCell(p, c);
      setAttr(cell.attr);
      putGlyph(cell.byte);
    }
    lineFeedAtBottom();
  }
}

void TerminalRenderer::redrawWindow(const ScreenGrid& grid) {
  for (int i = 0; i < winRows_; ++i) {
    setAttr(kStandardColour);
    moveTo(i, 0);
    out_ += "\x1b[2K";
    std::fill(front_.begin() + static_cast<std::ptrdiff_t>(i) * winCols_,
              front_.begin() + static_cast<std::ptrdiff_t>(i + 1) * winCols_, kBlankCell);
    const int r = viewTop_ + i;
    if (r >= gridRows_) continue;
    for (int j = 0; j < winCols_ && viewLeft_ + j < gridCols_; ++j) {
      paintCell(i, j, grid.cell(r, viewLeft_ + j));
    }
  }
}

void TerminalRenderer::paintDirty(const ScreenGrid& grid) {
  for (int i = 0; i < winRows_ && viewTop_ + i < gridRows_; ++i) {
    const DirtySpan span = grid.dirtySpan(viewTop_ + i);
    const int first = std::max(span.first, viewLeft_);
    const int last = std::min(span.last, viewLeft_ + winCols_ - 1);
    for (int c = first; c <= last; ++c) paintCell(i, c - viewLeft_, grid.cell(viewTop_ + i, c));
  }
}

void TerminalRenderer::placeCursor(const ScreenGrid& grid) {
  const int row = grid.cursorRow() - viewTop_;
  const int col = grid.cursorCol() - viewLeft_;
  const bool inView = row >= 0 && row < winRows_ && col >= 0 && col < winCols_;
  if (inView) moveTo(row, col);
  const bool show = grid.cursorVisible() && inView;
  if (show != cursorShown_) {
    cursorShown_ = show;
    out_ += show ? "\x1b[?25h" : "\x1b[?25l";
  }
}

const std::string& TerminalRenderer::drawOverlay(std::string_view text, const ScreenGrid& grid) {
  out_.clear();
  // Short of the last column, where the terminal would wait to wrap.
  const std::size_t width = static_cast<std::size_t>(std::max(winCols_ - 1, 0));
  text = text.substr(0, std::min(text.size(), width));
  setAttr(kStandardColour);
  moveTo(winRows_ - 1, 0);
  out_ += kMonoReverse;
  for (const char c : text) putGlyph(static_cast<std::uint8_t>(c));
  out_ += "\x1b[0m\x1b[K";
  termAttr_ = kStandardColour;
  overlayShown_ = true;
  placeCursor(grid);
  return out_;
}

const std::string& TerminalRenderer::removeOverlay(const ScreenGrid& grid) {
  out_.clear();
  if (!overlayShown_) return out_;
  overlayShown_ = false;
  const int row = winRows_ - 1;
  setAttr(kStandardColour);
  moveTo(row, 0);
  out_ += "\x1b[2K";
  // The row is blank now; what was unknown beneath the overlay stays blank.
  const auto first = front_.begin() + static_cast<std::ptrdiff_t>(row) * winCols_;
  std::vector<Cell> beneath(first, first + winCols_);
  std::fill(first, first + winCols_, kBlankCell);
  for (int c = 0; c < winCols_; ++c) {
    const Cell& cell = beneath[static_cast<std::size_t>(c)];
    if (!(cell == kUnknownCell)) paintCell(row, c, cell);
  }
  if (termAttr_ != kStandardColour) setAttr(kStandardColour);
  placeCursor(grid);
  return out_;
}

void TerminalRenderer::assumeDrawn(ScreenGrid& grid) {
  if (!exactFit() || redraw_) {
    // The text went to the window where the terminal put it; draw the
    // viewport again from the grid, which has the text too.
    redraw_ = true;
    termRow_ = termCol_ = -1;
    grid.takeChanges();
    return;
  }
  const long long scrolled = grid.scrolledRows();
  if (scrolled > 0) {
    const int k = static_cast<int>(std::min<long long>(scrolled, gridRows_));
    const std::size_t shift = static_cast<std::size_t>(k) * static_cast<std::size_t>(gridCols_);
    std::move(front_.begin() + static_cast<std::ptrdiff_t>(shift), front_.end(), front_.begin());
    std::fill(front_.end() - static_cast<std::ptrdiff_t>(shift), front_.end(), kBlankCell);
  }
  for (int r = 0; r < gridRows_; ++r) {
    const DirtySpan span = grid.dirtySpan(r);
    for (int c = span.first; c <= span.last; ++c) front(r, c) = grid.cell(r, c);
  }
  termRow_ = grid.cursorRow();
  termCol_ = grid.cursorCol();
  grid.takeChanges();
}

}  // namespace zephranol
