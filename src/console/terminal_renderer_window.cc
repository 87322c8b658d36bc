// The terminal renderer on a window whose size differs from the grid's: where
// the grid stands after a resize, rows written whole for the terminal to wrap
// on a narrower window, and the clipped viewport that keeps the error
// dialog's box in view.
#include <algorithm>

#include "console/terminal_renderer.h"

namespace zephranol {

namespace {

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

// Cells of a row up to its last one that is not blank.
int usedLength(const Cell* cells, int cols) {
  int n = cols;
  while (n > 0 && cells[n - 1] == Cell{' ', kStandardColour}) --n;
  return n;
}

int rowsFor(int length, int cols) { return std::max(1, (length + cols - 1) / cols); }

}  // namespace

// The terminal keeps the cursor on its line through a resize: the grid row
// the cursor was left on stands on the window row the terminal names. On a
// window at least as wide as the grid every line stays one row, so that
// places the whole grid. On a narrower one the terminal has wrapped the lines
// above the cursor in its own way: they go whole into the history, and the
// grid is drawn wrapped from the cursor's row on.
void TerminalRenderer::setWindowSize(int rows, int cols, int cursorRow) {
  if (rows <= 0 || cols <= 0) return;
  int at = cursorRow;
  if (at < 0 || at >= rows) {
    // Not asked: as a terminal that drops the rows of a shorter window from
    // the top and adds those of a taller one at the bottom.
    at = lastRow_ < 0 ? rows - 1 : std::min(lastRow_, rows - 1);
  }
  keepShownLines(rows, cols, at);
  winRows_ = rows;
  winCols_ = cols;
  redraw_ = true;
  termRow_ = termCol_ = -1;
  lastRow_ = at;
  wrapPending_ = false;
  overlayShown_ = false;
  pendingPush_ = 0;
  resizeSheetTop_ = -1;
  skipRow_ = -1;
  if (cursorGridRow_ < 0) return;  // nothing drawn yet
  if (cols >= gridCols_) {
    viewTop_ = cursorGridRow_ - at;
    viewLeft_ = 0;
    sheetTop_ = std::max(0, viewTop_);
    layout_ = Layout::InPlace;
  } else {
    // The cursor's line is wrapped too (past the line's end the cursor stays
    // on its last row): it stays, from its first row on.
    const int sub = std::min(cursorGridCol_ / cols, rowsFor(cursorLineLength_, cols) - 1);
    pendingPush_ = std::max(0, at - sub);
    resizeSheetTop_ = cursorGridRow_;
    // When the terminal pushed the first rows of the cursor's line into the
    // history itself, the rest of the line goes on from there.
    skipRow_ = at < sub ? cursorGridRow_ : -1;
    skipCells_ = at < sub ? (sub - at) * cols : 0;
  }
}

// What the window shows after the terminal moved its lines: drawn in place,
// each row was one line, and where none of them is wider than the new
// window the terminal shows the same lines, shifted so that the cursor's
// line stands on window row `at`. Those rows are not sent again (a frame
// still on its way to a window resized once more would then move over
// rows that are no longer there); the rest is unknown and drawn again.
void TerminalRenderer::keepShownLines(int rows, int cols, int at) {
  std::vector<Cell> shown(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols),
                          kUnknownCell);
  pulledBack_.assign(static_cast<std::size_t>(rows), false);
  if (layout_ == Layout::InPlace && cursorGridRow_ >= 0) {
    const int top = cursorGridRow_ - at;
    const int shift = top - viewTop_;
    for (int i = 0; i < rows; ++i) {
      Cell* to = &shown[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols)];
      const int j = i + shift;
      // The progress line may have been wrapped onto a row of its own below.
      const bool overlayOrBelow = overlayShown_ && j >= winRows_ - 1;
      if (i + top >= gridRows_) {
        // Rows a taller window adds below are blank.
        if (!overlayOrBelow) std::fill(to, to + cols, kBlankCell);
        continue;
      }
      if (j < 0 && i + top >= 0) {
        // A grid row the terminal pulls back from its history, as it was
        // pushed there.
        pulledBack_[static_cast<std::size_t>(i)] = true;
        continue;
      }
      if (j < 0 || j >= winRows_ || overlayOrBelow) continue;
      const Cell* from = &front(j, 0);
      if (!std::all_of(from + std::min(cols, winCols_), from + winCols_, [](const Cell& c) {
            return c == kBlankCell || c == kUnknownCell;
          })) {
        continue;  // wider than the window now: the terminal wrapped it
      }
      std::copy(from, from + std::min(cols, winCols_), to);
      if (cols > winCols_ && std::none_of(from, from + winCols_,
                                         [](const Cell& c) { return c == kUnknownCell; })) {
        std::fill(to + winCols_, to + cols, kBlankCell);
      }
    }
  }
  front_ = std::move(shown);
}

// Back in place from the wrapped layout: the window rows that showed one
// grid row each are lines as in place, and only what differs is drawn; the
// rows of a grid row the terminal wrapped are drawn again from blank, so
// that no line stays joined to the next.
void TerminalRenderer::forgetWrappedRows() {
  int next = winRows_;  // the window row after the row looked at
  for (int r = static_cast<int>(wrappedAt_.size()) - 1; r >= 0; --r) {
    const int at = wrappedAt_[static_cast<std::size_t>(r)];
    if (at < 0) continue;
    if (next - at != 1) {
      for (int i = at; i < std::min(next, winRows_); ++i) {
        std::fill(&front(i, 0), &front(i, 0) + winCols_, kUnknownCell);
      }
    }
    next = at;
  }
  for (int i = 0; i < std::min(next, winRows_); ++i) {
    std::fill(&front(i, 0), &front(i, 0) + winCols_, kUnknownCell);
  }
}

void TerminalRenderer::invalidate() {
  std::fill(front_.begin(), front_.end(), kUnknownCell);
  pulledBack_.clear();
  redraw_ = true;
  termRow_ = termCol_ = -1;
  lastRow_ = -1;  // others wrote to the terminal meanwhile
  wrapPending_ = false;
  termAttr_ = -1;
  cursorShown_ = true;
  overlayShown_ = false;
}

void TerminalRenderer::pushLinesAbove(int count) {
  if (count <= 0) return;
  setAttr(kStandardColour);
  moveToBottomRow();
  for (int i = 0; i < count; ++i) out_ += "\r\n";
  wrapPending_ = false;
  std::fill(front_.begin(), front_.end(), kUnknownCell);
}

// The row written from the window's top-left as one line that the terminal
// wraps, then pushed into the history by as many line feeds as it takes
// rows. What it covers is drawn again afterwards.
void TerminalRenderer::pushRowWhole(const Cell* cells, int from) {
  const int length = std::max(usedLength(cells, gridCols_) - from, 0);
  cells += from;
  const int height = std::min(rowsFor(length, winCols_), winRows_);
  for (int i = 0; i < height; ++i) eraseRow(i);
  moveTo(0, 0);
  for (int c = 0; c < length; ++c) {
    setAttr(cells[c].attr);
    putGlyph(cells[c].byte);
  }
  setAttr(kStandardColour);
  termRow_ = termCol_ = -1;  // after the last column the terminal waits to wrap
  pushLinesAbove(height);
}

// The first rows of a row taller than the window go into the history, one
// cell more written than they hold, so that the terminal takes them as
// wrapped onto the rest, which stays on the window.
void TerminalRenderer::pushRowHead(const ScreenGrid& grid, int row, int rows) {
  const Cell* cells = &grid.cell(row, 0) + (row == skipRow_ ? skipCells_ : 0);
  const int count = rows * winCols_ + 1;
  const int used = rows + 1;
  for (int i = 0; i < std::min(used, winRows_); ++i) eraseRow(i);
  moveTo(0, 0);
  for (int c = 0; c < count; ++c) {
    setAttr(cells[c].attr);
    putGlyph(cells[c].byte);
  }
  setAttr(kStandardColour);
  termRow_ = termCol_ = -1;
  pushLinesAbove(rows - std::max(0, used - winRows_));
  if (row != skipRow_) skipCells_ = 0;
  skipRow_ = row;
  skipCells_ += rows * winCols_;
}

// Rows leaving the grid that are not in the history yet reach it whole.
void TerminalRenderer::pushLeavingRows(const ScreenGrid& grid) {
  const long long k = grid.scrolledRows();
  const int kept = grid.leftRows();
  for (int i = sheetTop_; i < kept && i < k; ++i) {
    pushRowWhole(&grid.leftCell(i, 0), i == skipRow_ ? skipCells_ : 0);
  }
  sheetTop_ = static_cast<int>(std::max(0LL, sheetTop_ - k));
  skipRow_ = skipRow_ >= k ? static_cast<int>(skipRow_ - k) : -1;
}

// The cells of a row written on a narrower window: the row of the cursor
// reaches the cursor, so that the cursor stands on the row's own line.
int TerminalRenderer::wrappedLength(const ScreenGrid& grid, int row) const {
  const int used = usedLength(&grid.cell(row, 0), gridCols_);
  const int length = row == grid.cursorRow() ? std::max(used, grid.cursorCol()) : used;
  return row == skipRow_ ? std::max(length - skipCells_, 0) : length;
}

int TerminalRenderer::wrappedHeight(const ScreenGrid& grid, int row) const {
  return rowsFor(wrappedLength(grid, row), winCols_);
}

void TerminalRenderer::writeWrappedRow(const ScreenGrid& grid, int row, int at) {
  const Cell* cells = &grid.cell(row, 0);
  const int height = std::min(wrappedHeight(grid, row), winRows_ - at);
  for (int i = 0; i < height; ++i) eraseRow(at + i);
  const int length = std::min(wrappedLength(grid, row), height * winCols_);
  if (length == 0) return;
  if (row == skipRow_) cells += skipCells_;
  moveTo(at, 0);
  for (int c = 0; c < length; ++c) {
    setAttr(cells[c].attr);
    putGlyph(cells[c].byte);
    front(at + c / winCols_, c % winCols_) = cells[c];
  }
  termRow_ = termCol_ = -1;
}

// A narrower window: the grid's rows from the first one not in the history,
// each written whole; rows are pushed into the history from the top until
// the cursor's row fits.
void TerminalRenderer::drawWrapped(ScreenGrid& grid) {
  bool draw = redraw_ || grid.changed() || layout_ != Layout::Wrapped;
  if (layout_ == Layout::InPlace && viewTop_ < 0 && resizeSheetTop_ < 0) {
    // A row has grown wider than the window: the lines of the history shown
    // above the grid go back first, as the wrapped rows start at the top.
    pushLinesAbove(-viewTop_);
    viewTop_ = 0;
  }
  if (resizeSheetTop_ >= 0) {
    pushLinesAbove(pendingPush_);
    sheetTop_ = resizeSheetTop_;
    pendingPush_ = 0;
    resizeSheetTop_ = -1;
    draw = true;
  }
  if (grid.scrolledRows() > 0) pushLeavingRows(grid);
  const int cursor = grid.cursorRow();
  int first = std::min(sheetTop_, cursor);
  int height = 0;
  for (int r = first; r <= cursor; ++r) height += wrappedHeight(grid, r);
  while (height > winRows_ && first < cursor) {
    height -= wrappedHeight(grid, first);
    pushRowWhole(&grid.cell(first, 0), first == skipRow_ ? skipCells_ : 0);
    sheetTop_ = ++first;
    draw = true;
  }
  if (height > winRows_) {
    pushRowHead(grid, first, height - winRows_);
    draw = true;
  }
  layout_ = Layout::Wrapped;
  viewTop_ = first;
  viewLeft_ = 0;
  redraw_ = false;
  if (!draw) return;
  wrappedAt_.assign(static_cast<std::size_t>(gridRows_), -1);
  int at = 0;
  for (int r = first; r < gridRows_ && at < winRows_; ++r) {
    wrappedAt_[static_cast<std::size_t>(r)] = at;
    writeWrappedRow(grid, r, at);
    at += wrappedHeight(grid, r);
  }
  for (; at < winRows_; ++at) eraseRow(at);
}

// The focus does not fit the other ways: a viewport of the grid, drawn whole
// when anything moved. Rows above it reach the history first, so that the
// history still holds every row once.
void TerminalRenderer::drawClipped(ScreenGrid& grid) {
  bool draw = redraw_ || layout_ != Layout::Clipped;
  if (layout_ == Layout::InPlace && viewTop_ < 0) {
    pushLinesAbove(-viewTop_);  // the lines of the history the window showed
    viewTop_ = 0;
  }
  if (resizeSheetTop_ >= 0) {
    // The window is drawn over: what stood above the cursor is in the history
    // as far as the terminal pushed it there.
    sheetTop_ = std::max(sheetTop_, resizeSheetTop_ - pendingPush_);
    pendingPush_ = 0;
    resizeSheetTop_ = -1;
  }
  if (grid.scrolledRows() > 0) {
    pushLeavingRows(grid);
    draw = true;
  }
  const GridRect focus = focusOf(grid);
  const int top = viewportOffset(std::max(viewTop_, 0), focus.top, focus.bottom, gridRows_, winRows_);
  const int left = viewportOffset(viewLeft_, focus.left, focus.right, gridCols_, winCols_);
  if (top != viewTop_ || left != viewLeft_) draw = true;
  for (; sheetTop_ < top; ++sheetTop_) pushRowWhole(&grid.cell(sheetTop_, 0), 0);
  viewTop_ = top;
  viewLeft_ = left;
  layout_ = Layout::Clipped;
  skipRow_ = -1;
  redraw_ = false;
  if (draw) {
    redrawWindow(grid);
  } else {
    paintDirty(grid);
  }
}

void TerminalRenderer::redrawWindow(const ScreenGrid& grid) {
  for (int i = 0; i < winRows_; ++i) {
    eraseRow(i);
    const int r = viewTop_ + i;
    if (r < 0 || r >= gridRows_) continue;
    for (int j = 0; j < winCols_ && viewLeft_ + j < gridCols_; ++j) {
      paintCell(i, j, grid.cell(r, viewLeft_ + j));
    }
  }
}

void TerminalRenderer::paintDirty(const ScreenGrid& grid) {
  for (int i = 0; i < winRows_; ++i) {
    const int r = viewTop_ + i;
    if (r < 0 || r >= gridRows_) continue;
    const DirtySpan span = grid.dirtySpan(r);
    const int first = std::max(span.first, viewLeft_);
    const int last = std::min(span.last, viewLeft_ + winCols_ - 1);
    for (int c = first; c <= last; ++c) paintCell(i, c - viewLeft_, grid.cell(r, c));
  }
}

void TerminalRenderer::placeCursor(const ScreenGrid& grid) {
  int row = grid.cursorRow() - viewTop_;
  int col = grid.cursorCol() - viewLeft_;
  int length = usedLength(&grid.cell(grid.cursorRow(), 0), gridCols_);
  if (layout_ == Layout::Wrapped) {
    const std::size_t r = static_cast<std::size_t>(grid.cursorRow());
    const int at = r < wrappedAt_.size() ? wrappedAt_[r] : -1;
    length = wrappedLength(grid, grid.cursorRow());
    // Right after a line that fills its last row the cursor stands where the
    // terminal waits to wrap, on the line's last column.
    const int c = grid.cursorCol() - (grid.cursorRow() == skipRow_ ? skipCells_ : 0);
    const bool afterFullRow = c > 0 && c == length && c % winCols_ == 0;
    row = at < 0 ? -1 : at + (afterFullRow ? c / winCols_ - 1 : c / winCols_);
    col = afterFullRow ? winCols_ - 1 : c % winCols_;
  }
  const bool inView = row >= 0 && row < winRows_ && col >= 0 && col < winCols_;
  if (inView) {
    moveTo(row, col);
    cursorGridRow_ = grid.cursorRow();
    cursorGridCol_ = grid.cursorCol();
    cursorLineLength_ = length;
  } else if (layout_ != Layout::Wrapped && lastRow_ >= 0) {
    cursorGridRow_ = lastRow_ + viewTop_;
    cursorGridCol_ = 0;
  }
  const bool show = grid.cursorVisible() && inView;
  if (show != cursorShown_) {
    cursorShown_ = show;
    out_ += show ? "\x1b[?25h" : "\x1b[?25l";
  }
}

void TerminalRenderer::assumeDrawn(ScreenGrid& grid) {
  const long long scrolled = grid.scrolledRows();
  const bool exact = layout_ == Layout::InPlace && viewTop_ == 0 && winRows_ == gridRows_ &&
                     winCols_ == gridCols_ && !redraw_;
  if (!exact) {
    // The text went to the window where the terminal put it, and pushed as
    // many lines into the history as it moved the cursor past the bottom;
    // the grid's rows are drawn again where they now stand.
    if (cursorGridRow_ >= 0 && lastRow_ >= 0) {
      const long long advance = grid.cursorRow() + scrolled - cursorGridRow_;
      const long long pushed = std::max(0LL, lastRow_ + advance - (winRows_ - 1));
      viewTop_ = static_cast<int>(viewTop_ - scrolled + pushed);
      if (layout_ == Layout::InPlace) sheetTop_ = std::max(0, viewTop_);
      lastRow_ = static_cast<int>(std::min<long long>(lastRow_ + advance, winRows_ - 1));
      cursorGridRow_ = grid.cursorRow();
    }
    std::fill(front_.begin(), front_.end(), kUnknownCell);
    redraw_ = true;
    termRow_ = termCol_ = -1;
    wrapPending_ = false;
    grid.takeChanges();
    return;
  }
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
  termRow_ = lastRow_ = grid.cursorRow();
  termCol_ = grid.cursorCol();
  cursorGridRow_ = grid.cursorRow();
  grid.takeChanges();
}

}  // namespace zephranol
