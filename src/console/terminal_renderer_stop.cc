// The terminal renderer around a stop (Ctrl+Z, fg): the unfinished rows
// taken away before the shell gets the terminal, and the grid placed again
// below the shell's lines afterwards, so that no line is sent twice and
// none of the shell's is written over.
#include <algorithm>

#include "console/terminal_renderer.h"

namespace zephranol {

const std::string& TerminalRenderer::leaveForStop(const ScreenGrid& view) {
  out_.clear();
  stopRow_ = view.cursorRow();
  stopCells_.resize(static_cast<std::size_t>(stopRow_) * static_cast<std::size_t>(gridCols_));
  for (int r = 0; r < stopRow_; ++r) {
    std::copy(&view.cell(r, 0), &view.cell(r, 0) + gridCols_,
              stopCells_.begin() + static_cast<std::ptrdiff_t>(r) * gridCols_);
  }
  int at = stopRow_ - viewTop_;
  if (layout_ == Layout::Wrapped) {
    const auto r = static_cast<std::size_t>(stopRow_);
    at = r < wrappedAt_.size() ? wrappedAt_[r] : -1;
  }
  if (at < 0 || at >= winRows_) return out_;
  // The shell writes from here on: its notice of the stop, then what is
  // typed at its prompt. Everything from the cursor's row down comes back
  // after the stop, where the shell leaves its cursor.
  setAttr(kStandardColour);
  for (int i = at; i < winRows_; ++i) eraseRow(i);
  moveTo(at, 0);
  return out_;
}

void TerminalRenderer::resumeBelow(int rows, int cols, int cursorRow, const ScreenGrid& grid) {
  if (rows <= 0 || cols <= 0 || cursorRow < 0 || cursorRow >= rows) {
    if (rows > 0 && cols > 0) setWindowSize(rows, cols);
    invalidate();
    stopRow_ = -1;
    return;
  }
  if (stopRow_ < 0) {
    // Stopped from outside (SIGSTOP): the grid as it was shown.
    stopRow_ = grid.cursorRow();
    stopCells_.resize(static_cast<std::size_t>(stopRow_) * static_cast<std::size_t>(gridCols_));
    for (int r = 0; r < stopRow_; ++r) {
      std::copy(&grid.cell(r, 0), &grid.cell(r, 0) + gridCols_,
                stopCells_.begin() + static_cast<std::ptrdiff_t>(r) * gridCols_);
    }
  }
  winRows_ = rows;
  winCols_ = cols;
  front_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), kUnknownCell);
  pulledBack_.clear();
  // The window rows above the cursor are taken as showing the rows left
  // above it at the stop: a later change of those is drawn as a change
  // (the error dialog's box comes back), an unchanged row never again.
  const int width = std::min(cols, gridCols_);
  for (int i = 0; i < cursorRow; ++i) {
    const int r = stopRow_ - cursorRow + i;
    if (r < 0) continue;
    const auto from = stopCells_.begin() + static_cast<std::ptrdiff_t>(r) * gridCols_;
    std::copy(from, from + width, &front(i, 0));
  }
  redraw_ = true;
  termRow_ = termCol_ = -1;
  lastRow_ = cursorRow;
  wrapPending_ = false;
  termAttr_ = -1;
  cursorShown_ = true;
  overlayShown_ = false;
  skipRow_ = -1;
  cursorGridRow_ = stopRow_;
  cursorGridCol_ = 0;
  cursorLineLength_ = 0;
  viewTop_ = stopRow_ - cursorRow;
  viewLeft_ = 0;
  sheetTop_ = std::max(0, viewTop_);
  layout_ = Layout::InPlace;
  pendingPush_ = 0;
  resizeSheetTop_ = -1;
  if (cols < gridCols_) {
    // Drawn wrapped if a row does not fit: from the top of the window, once
    // the lines above the cursor are pushed into the history.
    pendingPush_ = cursorRow;
    resizeSheetTop_ = stopRow_;
  }
  stopRow_ = -1;
}

}  // namespace zephranol
