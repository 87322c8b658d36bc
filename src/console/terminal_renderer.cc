// Drawing the differences between the screen model and the terminal: what
// each update draws, and the rows drawn in place.
#include "console/terminal_renderer.h"

#include <algorithm>

namespace zephranol {

TerminalRenderer::TerminalRenderer(int rows, int cols, bool utf8, bool colour)
    : gridRows_(rows),
      gridCols_(cols),
      winRows_(rows),
      winCols_(cols),
      utf8_(utf8),
      colour_(colour),
      front_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), kUnknownCell) {}

std::string TerminalRenderer::resetSequence() { return "\x1b[0m\x1b[?25h"; }

const std::string& TerminalRenderer::update(ScreenGrid& grid) {
  out_.clear();
  long long scroll = -1;
  if (winCols_ >= gridCols_ || rowsFitWindow(grid)) {
    if (resizeSheetTop_ >= 0) {
      // Narrower, but no row of the grid is wider than the window: each is
      // still one line, and the cursor's line tells where they stand.
      viewTop_ = resizeSheetTop_ - lastRow_;
      viewLeft_ = 0;
      sheetTop_ = std::max(0, viewTop_);
      layout_ = Layout::InPlace;
      pendingPush_ = 0;
      resizeSheetTop_ = -1;
      skipRow_ = -1;
    }
    if (layout_ != Layout::InPlace) {
      // Back from another layout: the window is drawn again from the first
      // row that is not in the history.
      const int top = viewTop_;
      viewTop_ = sheetTop_;
      scroll = inPlaceScroll(grid);
      if (scroll < 0) {
        viewTop_ = top;
      } else {
        viewLeft_ = 0;
        redraw_ = true;
        if (layout_ == Layout::Wrapped) forgetWrappedRows();
      }
    } else {
      scroll = inPlaceScroll(grid);
    }
  }
  if (scroll >= 0) {
    drawInPlace(grid, scroll);
  } else if (winCols_ < gridCols_ && grid.focus().empty()) {
    drawWrapped(grid);
  } else {
    drawClipped(grid);
  }
  pulledBack_.clear();  // true of the frame right after the resize only
  if (grid.bells() > 0) out_ += '\a';
  if (termAttr_ != kStandardColour) setAttr(kStandardColour);
  placeCursor(grid);
  grid.takeChanges();
  return out_;
}

// On a window narrower than the grid, rows are still drawn in place while
// none of them would wrap: the rows the window shows, those leaving the grid
// now, the cursor and the dialog's box all within its width.
bool TerminalRenderer::rowsFitWindow(const ScreenGrid& grid) const {
  const auto fits = [this](const Cell* cells) {
    for (int c = winCols_; c < gridCols_; ++c) {
      if (!(cells[c] == kBlankCell)) return false;
    }
    return true;
  };
  if (grid.cursorCol() >= winCols_) return false;
  if (!grid.focus().empty() && grid.focus().right >= winCols_) return false;
  const long long left = std::min<long long>(grid.scrolledRows(), grid.leftRows());
  for (int i = 0; i < left; ++i) {
    if (!fits(&grid.leftCell(i, 0))) return false;
  }
  for (int r = 0; r < gridRows_; ++r) {
    if (!fits(&grid.cell(r, 0))) return false;
  }
  return true;
}

GridRect TerminalRenderer::focusOf(const ScreenGrid& grid) const {
  const GridRect& f = grid.focus();
  return f.empty() ? GridRect{grid.cursorRow(), grid.cursorCol(), grid.cursorRow(), grid.cursorCol()}
                   : f;
}

TerminalRenderer::SheetRow TerminalRenderer::sheetRow(const ScreenGrid& grid, long long index) const {
  const long long k = grid.scrolledRows();
  if (index < 0) return {};
  if (index < k) {
    if (index >= grid.leftRows()) return {};  // not kept: the terminal has what it has
    const int i = static_cast<int>(index);
    return {&grid.leftCell(i, 0), grid.leftSpan(i)};
  }
  if (index - k >= gridRows_) return {};
  const int r = static_cast<int>(index - k);
  return {&grid.cell(r, 0), grid.dirtySpan(r)};
}

// Before this frame grid row 0 stood on window row t; k rows left the grid
// since. After s line feeds on the bottom row it stands on t + k - s: the
// least s that shows the whole grid when it fits, else the grid's rows down
// to the focus, with no line of the history on the window above them.
long long TerminalRenderer::inPlaceScroll(const ScreenGrid& grid) const {
  const long long t = -static_cast<long long>(viewTop_);
  const long long k = grid.scrolledRows();
  const GridRect f = focusOf(grid);
  long long s = 0;
  if (gridRows_ <= winRows_) {
    s = std::max(0LL, t + k + gridRows_ - winRows_);
  } else {
    s = std::max({0LL, t + k, t + k + f.bottom - (winRows_ - 1)});
  }
  const long long at = t + k - s;
  if (at + f.top < 0 || at + f.bottom > winRows_ - 1) return -1;
  return s;
}

// Sheet row p - t stands on window row p now: the rows that are about to
// leave (or the grid rows that move up to their place) get their changes,
// every cell after a resize; rows above t are lines of the history the
// terminal shows and stay as they are. Each of the s line feeds then pushes
// the top row into the history and opens a blank bottom row for the sheet
// row that comes next.
void TerminalRenderer::drawInPlace(ScreenGrid& grid, long long scroll) {
  const long long t = -static_cast<long long>(viewTop_);
  const long long k = grid.scrolledRows();
  const int rows = winRows_;
  const int first = static_cast<int>(std::clamp<long long>(t, 0, rows));
  const int cursorAt = termRow_ >= 0 ? termRow_ : -1;
  for (int p = first; p < rows; ++p) {
    const SheetRow row = sheetRow(grid, p - t);
    if (redraw_) {
      // A row the terminal kept gets only what differs (cells never written
      // are moved over, as in any frame); one it does not show is drawn.
      Cell* shown = &front(p, 0);
      if (static_cast<std::size_t>(p) < pulledBack_.size() && pulledBack_[static_cast<std::size_t>(p)] &&
          row.cells != nullptr) {
        std::copy(row.cells, row.cells + std::min(gridCols_, winCols_), shown);
      }
      if (std::all_of(shown, shown + winCols_, [](const Cell& c) { return c == kUnknownCell; })) {
        eraseRow(p);
      }
      const int width = std::min(gridCols_, winCols_);
      for (int c = 0; c < winCols_; ++c) {
        const Cell& cell = row.cells != nullptr && c < width ? row.cells[c] : kBlankCell;
        if (!(cell == kBlankCell && shown[c] == kUnknownCell)) paintCell(p, c, cell);
      }
    } else if (row.cells != nullptr && !row.span.empty()) {
      if (blankCells(row.cells + row.span.first, row.span.last - row.span.first + 1) &&
          blankShown(p)) {
        // Nothing to show, and no line feed down to it: rows left below the
        // cursor are what a terminal takes away first when its window
        // shrinks, and a later move back up could then overshoot.
        continue;
      }
      if (cursorAt >= 0 && p > cursorAt && lastRow_ == p - 1 && row.span.first == 0 &&
          blankShown(p)) {
        // New lines below the cursor are written as a plain program writes
        // them, by line feeds: they land right whatever size the window
        // has taken since it was last looked at.
        setAttr(kStandardColour);
        out_ += "\r\n";
        termRow_ = lastRow_ = p;
        termCol_ = 0;
        wrapPending_ = false;
        writeRowText(p, row.cells);
        continue;
      }
      const int last = std::min(row.span.last, winCols_ - 1);
      for (int c = row.span.first; c <= last; ++c) paintCell(p, c, row.cells[c]);
    }
  }
  for (long long j = 0; j < scroll; ++j) {
    lineFeedAtBottom();
    const SheetRow row = sheetRow(grid, rows + j - t);
    if (row.cells == nullptr) continue;
    int last = gridCols_ - 1;
    while (last >= 0 && row.cells[last] == kBlankCell) --last;
    putCells(row.cells, last + 1);
  }
  if (scroll > 0) {
    const int moved = static_cast<int>(std::min<long long>(scroll, rows));
    const std::size_t shift = static_cast<std::size_t>(moved) * static_cast<std::size_t>(winCols_);
    std::move(front_.begin() + static_cast<std::ptrdiff_t>(shift), front_.end(), front_.begin());
    for (int y = rows - moved; y < rows; ++y) {
      Cell* shown = &front(y, 0);
      std::fill(shown, shown + winCols_, kBlankCell);
      const SheetRow row = sheetRow(grid, y + scroll - t);
      if (row.cells != nullptr) std::copy(row.cells, row.cells + std::min(gridCols_, winCols_), shown);
    }
  }
  viewTop_ = static_cast<int>(-(t + k - scroll));
  viewLeft_ = 0;
  sheetTop_ = std::max(0, viewTop_);
  layout_ = Layout::InPlace;
  skipRow_ = -1;
  redraw_ = false;
}

const std::string& TerminalRenderer::drawOverlay(std::string_view text, const ScreenGrid& grid) {
  out_.clear();
  // Up to the last column: without the terminal's wrap while it is written,
  // the cursor stays on that column rather than waiting to wrap, and on a
  // window narrowed since this was measured no wrap on the bottom row
  // pushes a line into the history before its time. The rest of the row
  // is erased after it, unless the text fills it (the erase would take the
  // last column, where the cursor stays).
  const std::size_t width = static_cast<std::size_t>(std::max(winCols_, 0));
  text = text.substr(0, std::min(text.size(), width));
  setAttr(kStandardColour);
  moveTo(winRows_ - 1, 0);
  out_ += "\x1b[?7l";
  out_ += kReverseVideo;  // with colours or without
  for (const char c : text) putGlyph(static_cast<std::uint8_t>(c));
  out_ += text.size() < width ? "\x1b[0m\x1b[K\x1b[?7h" : "\x1b[0m\x1b[?7h";
  termAttr_ = kStandardColour;
  // Its line is the bottom row; the column is reckoned again from there.
  termRow_ = termCol_ = -1;
  lastRow_ = winRows_ - 1;
  wrapPending_ = false;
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

}  // namespace zephranol
