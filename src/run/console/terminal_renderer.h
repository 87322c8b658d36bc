// TerminalRenderer: brings a VT/ANSI terminal up to date with a ScreenGrid.
// It keeps the cells the terminal shows (the front) and, on each update,
// produces one buffer of escape sequences for what changed:
//
//   ESC [ r ; c H   move the cursor (1-based)
//   CR LF at the bottom row   scroll the terminal, so lines reach its history
//   ESC [ 2 K       erase a whole row (never the whole screen: some terminals
//                   push an erased screen into their history)
//   ESC [ K         erase to the end of the row
//   ESC [ ... m     colour (SGR: 0 standard, 30-37/90-97 foreground, 40-47
//                   background; without colours 7 reverse video, 1 bold)
//   ESC [ ? 25 l / h   hide / show the cursor
//   BEL             the bell
//
// History. The terminal's screen is the window onto a tall sheet: its
// history, then the grid. Every row that leaves the grid (scrolled off the
// top, or taken away by a clear) is made to stand on the terminal's top row
// at the moment a line feed on the bottom row pushes that row into the
// history, so the history receives each such row once, in order, as if a
// plain program had printed the lines. When many rows leave within one
// frame, the later ones are written as a plain program writes lines (CR LF,
// then the row's text on the fresh bottom row), all in the frame's buffer.
//
// Cells the program has not written since it started are unknown: the
// terminal keeps showing what the shell left there until the program writes
// over them, and rows of shell text scroll into the history unchanged.
//
// The window. The grid keeps the size the terminal had at the start; the
// window may be resized later. While the window has the grid's size the
// grid fills it exactly and only differences are drawn. Otherwise the
// window shows a viewport of the grid, its top-left cell at the window's
// top-left: where the window is larger, the rest stays blank; where it is
// smaller, the viewport is clipped and moves over the grid only as far as
// needed to keep the focus in view: the region the grid names (the error
// dialog's box, shown whole when it fits) or else the cursor. After a
// resize, or when the terminal's content was lost (the program was
// suspended), the whole window is drawn again from the grid, row by row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/console/screen_grid.h"

namespace zephranol {

class TerminalRenderer {
 public:
  // utf8: draw code page 437 glyphs as UTF-8; otherwise ASCII stand-ins.
  // colour: SGR colours; otherwise reverse video and bold (NO_COLOR).
  TerminalRenderer(int rows, int cols, bool utf8, bool colour = true);

  // The escape sequences that make the terminal show grid; forgets the
  // grid's recorded changes.
  const std::string& update(ScreenGrid& grid);

  // The terminal has shown the grid's changes by itself (text written to a
  // standard error that is the same terminal): take them as drawn.
  void assumeDrawn(ScreenGrid& grid);

  // The progress line: text drawn over the window's bottom row in reverse
  // video, outside the grid. What the row shows beneath it is still known,
  // and removeOverlay draws that again; an update never draws over the
  // overlay, so the console removes it before the grid changes are drawn.
  const std::string& drawOverlay(std::string_view text, const ScreenGrid& grid);
  const std::string& removeOverlay(const ScreenGrid& grid);
  bool overlayShown() const { return overlayShown_; }

  // The window now has this size: the next update draws it all again.
  void setWindowSize(int rows, int cols);
  // What the terminal shows is no longer known, and its cursor is shown
  // with the standard colour (the terminal was given back meanwhile): the
  // next update draws the whole window again.
  void invalidate();

  int windowRows() const { return winRows_; }
  int windowCols() const { return winCols_; }
  // The grid cell shown at the window's top-left.
  int viewTop() const { return viewTop_; }
  int viewLeft() const { return viewLeft_; }

  // Sequences that leave the terminal in its usual state: standard colour,
  // cursor shown.
  static std::string resetSequence();

 private:
  Cell& front(int row, int col) {
    return front_[static_cast<std::size_t>(row) * static_cast<std::size_t>(winCols_) +
                  static_cast<std::size_t>(col)];
  }
  bool exactFit() const { return winRows_ == gridRows_ && winCols_ == gridCols_; }
  void drawScrolled(ScreenGrid& grid);
  void drawViewport(ScreenGrid& grid);
  void writeLeftRowsToHistory(const ScreenGrid& grid);
  void redrawWindow(const ScreenGrid& grid);
  void paintDirty(const ScreenGrid& grid);
  void placeCursor(const ScreenGrid& grid);
  void paintCell(int row, int col, const Cell& cell);
  void lineFeedAtBottom();
  void moveTo(int row, int col);
  void setAttr(std::uint8_t attr);
  void putGlyph(std::uint8_t byte);

  int gridRows_;
  int gridCols_;
  int winRows_;
  int winCols_;
  bool utf8_;
  bool colour_;
  int viewTop_ = 0;
  int viewLeft_ = 0;
  bool redraw_ = false;
  std::vector<Cell> front_;  // winRows_ x winCols_
  std::string out_;
  int termRow_ = -1;  // where the terminal's cursor is; -1: not known
  int termCol_ = -1;
  int termAttr_ = -1;
  bool cursorShown_ = true;
  bool overlayShown_ = false;
};

}  // namespace zephranol
