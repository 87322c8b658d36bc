// TerminalRenderer: brings a VT/ANSI terminal up to date with a ScreenGrid.
// It keeps the cells the terminal shows (the front) and, on each update,
// produces one buffer of escape sequences for what changed:
//
//   ESC [ n A / B   move the cursor up / down n rows, from the line it is on
//                   (down to other rows by CR LF, to the bottom row by B)
//   ESC [ c G       move it to column c (1-based); CR to column 0
//   ESC [ r ; c H   move it to row r, column c (1-based), where the line it
//                   is on is not known (or rows wrap)
//   CR LF at the bottom row   scroll the terminal, so lines reach its history
//   ESC [ 2 K       erase a whole row (never the whole screen: some terminals
//                   push an erased screen into their history)
//   ESC [ K         erase to the end of the row
//   ESC [ ... m     colour (SGR: 0 standard, 30-37/90-97 foreground, 40-47
//                   background; without colours 7 reverse video, 1 bold)
//   ESC [ ? 25 l / h   hide / show the cursor
//   ESC [ ? 7 l / h    the terminal's wrap off / on (around the progress line)
//   BEL             the bell
//
// History. The terminal's screen is the window onto a tall sheet: its
// history, then the window. The renderer keeps the grid on that sheet as a
// program that prints lines would leave it: every row that leaves the grid
// (scrolled off the top, or taken away by a clear) ends up in the sheet once,
// in order, directly above the grid, and goes on into the history when a line
// feed on the bottom row pushes it there. When many rows leave within one
// frame, the later ones are written as a plain program writes lines (CR LF,
// then the row's text on the fresh bottom row), all in the frame's buffer.
//
// Cells the program has not written since it started are unknown: the
// terminal keeps showing what the shell left there until the program writes
// over them, and rows of shell text scroll into the history unchanged.
//
// The window. The grid keeps the size the terminal had at the start; the
// window may be resized later, and the terminal then moves its lines itself:
// a shorter window takes away the rows below the cursor and pushes its top
// lines into the history, a taller one pulls lines back from it, a narrower
// one wraps long lines onto more rows. The terminal keeps its cursor on its
// line through all of that, so every movement is counted from the cursor's
// line (up by rows, down by line feeds that make room as printed lines do,
// to the bottom row by a movement that stops there): a frame drawn for the
// window before a resize that reaches the terminal after it still lands on
// the lines it was meant for. After a resize the renderer learns from the
// cursor (asked of the terminal, or reckoned as a terminal moves it) where
// the grid now stands, and draws in one of three ways:
//  - in place (the window at least as wide as the grid, or narrower but
//    wider than every row to show): grid row r on window row r - viewTop().
//    Rows above the grid on a taller window are lines the terminal pulled
//    back and stay untouched; grid rows above a shorter window are in the
//    history already and are not sent again when they leave. The whole grid
//    stays in view when it fits, else its bottom part down to the cursor.
//    The lines the terminal kept through the resize are not sent again;
//    only rows it does not show are drawn.
//  - wrapped (a narrower window a row does not fit): the rows from the first
//    one that is not in the history yet, each written whole so that the
//    terminal wraps it; the lines above the cursor at the resize go whole
//    into the history. A row that must leave the window is written whole on
//    its top rows and pushed into the history by line feeds.
//  - clipped (the focus, the error dialog's box, does not fit the other
//    ways): a viewport of the grid, its top-left cell at the window's
//    top-left, clipped, moved over the grid only as far as needed to keep
//    the box in view (shown whole when it fits).
// When the terminal's content was lost (the program was suspended), the
// rows of the grid are drawn again, placed by absolute positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_grid.h"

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

  // The window now has this size, and the terminal's cursor stands on
  // window row cursorRow (negative: not known; then reckoned as a terminal
  // keeps it on its line). The next update draws the grid's rows again.
  void setWindowSize(int rows, int cols, int cursorRow = -1);
  // What the terminal shows is no longer known, and its cursor is shown
  // with the standard colour (the terminal was given back meanwhile): the
  // next update draws the whole window again.
  void invalidate();

  // Ctrl+Z. The program is about to stop with view on the screen (without
  // what is drawn over it): its rows from the cursor's row down are the
  // unfinished part of the output, erased here and drawn again after the
  // stop, so that they reach the history once, below the shell's lines;
  // the rows above the cursor's stay where they are, finished. Leaves the
  // cursor at the start of the cursor's row.
  const std::string& leaveForStop(const ScreenGrid& view);
  // Back from a stop: the window has this size, and the terminal's cursor
  // stands on window row cursorRow, below whatever the shell wrote meanwhile.
  // The grid's cursor row goes there; the rows above it are taken as shown
  // (finished, or the shell's lines now) and are never sent again. Without
  // leaveForStop before, the grid's rows above its cursor count as finished.
  void resumeBelow(int rows, int cols, int cursorRow, const ScreenGrid& grid);

  int windowRows() const { return winRows_; }
  int windowCols() const { return winCols_; }
  // The grid cell shown at the window's top-left (in place, a negative row:
  // lines of the history stand above the grid).
  int viewTop() const { return viewTop_; }
  int viewLeft() const { return viewLeft_; }
  // Grid rows from the top that are in the terminal's history already.
  int rowsInHistory() const { return sheetTop_; }

  // Sequences that leave the terminal in its usual state: standard colour,
  // cursor shown.
  static std::string resetSequence();

 private:
  Cell& front(int row, int col) {
    return front_[static_cast<std::size_t>(row) * static_cast<std::size_t>(winCols_) +
                  static_cast<std::size_t>(col)];
  }
  enum class Layout { InPlace, Wrapped, Clipped };
  // A front cell whose content the program does not know, and a blank one.
  static constexpr Cell kUnknownCell{0, 0xFF};
  static constexpr Cell kBlankCell{' ', kStandardColour};
  // Reverse video: the progress line, and the dialog's box without colours.
  static constexpr const char* kReverseVideo = "\x1b[0;7m";
  // What a row of the sheet holds: a row that left the grid this frame, a
  // grid row, or nothing (beyond the grid).
  struct SheetRow {
    const Cell* cells = nullptr;  // gridCols_ cells, or none
    DirtySpan span;
  };
  SheetRow sheetRow(const ScreenGrid& grid, long long index) const;
  GridRect focusOf(const ScreenGrid& grid) const;
  bool rowsFitWindow(const ScreenGrid& grid) const;
  // Line feeds in place that keep what must be seen in view, or -1 when the
  // focus does not fit in place.
  long long inPlaceScroll(const ScreenGrid& grid) const;
  void drawInPlace(ScreenGrid& grid, long long scroll);
  void drawWrapped(ScreenGrid& grid);
  void drawClipped(ScreenGrid& grid);
  void pushLeavingRows(const ScreenGrid& grid);
  void pushRowWhole(const Cell* cells, int from);
  void pushRowHead(const ScreenGrid& grid, int row, int rows);
  void pushLinesAbove(int count);
  int wrappedLength(const ScreenGrid& grid, int row) const;
  int wrappedHeight(const ScreenGrid& grid, int row) const;
  void writeWrappedRow(const ScreenGrid& grid, int row, int at);
  void keepShownLines(int rows, int cols, int at);
  void forgetWrappedRows();
  void redrawWindow(const ScreenGrid& grid);
  void paintDirty(const ScreenGrid& grid);
  void placeCursor(const ScreenGrid& grid);
  void putCells(const Cell* cells, int count);
  void paintCell(int row, int col, const Cell& cell);
  void eraseRow(int row);
  bool blankShown(int row);
  static bool blankCells(const Cell* cells, int count);
  void writeRowText(int row, const Cell* cells);
  void lineFeedAtBottom();
  void moveTo(int row, int col);
  void moveFromCursorLine(int row, int col);
  void moveToBottomRow();
  void setAttr(std::uint8_t attr);
  void putGlyph(std::uint8_t byte);
  void advanceColumn();

  int gridRows_;
  int gridCols_;
  int winRows_;
  int winCols_;
  bool utf8_;
  bool colour_;
  int viewTop_ = 0;
  int viewLeft_ = 0;
  int sheetTop_ = 0;       // grid rows from the top in the history
  int pendingPush_ = 0;    // window rows to push into the history first
  int resizeSheetTop_ = -1;  // sheetTop_ once they are pushed
  Layout layout_ = Layout::InPlace;
  std::vector<int> wrappedAt_;  // wrapped: window row of each grid row shown, or -1
  int cursorGridRow_ = -1;  // the grid row the terminal's cursor was left on
  int cursorGridCol_ = 0;   // and its column
  int cursorLineLength_ = 0;  // the used length of that row
  int skipRow_ = -1;   // wrapped: a grid row whose first cells are in the history
  int skipCells_ = 0;
  bool redraw_ = false;
  bool wrapPending_ = false;  // past the last column: the next glyph wraps
  std::vector<Cell> front_;  // winRows_ x winCols_
  // Window rows showing grid rows the terminal pulled back from its history
  // at the last resize: taken as showing the grid's cells.
  std::vector<bool> pulledBack_;
  std::string out_;
  int termRow_ = -1;  // where the terminal's cursor is; -1: not known
  int lastRow_ = -1;  // the window row of its line (-1: not known), also while
                      // it waits to wrap
  int termCol_ = -1;
  int termAttr_ = -1;
  bool cursorShown_ = true;
  bool overlayShown_ = false;
  // The grid row of the cursor when the program stopped (-1: no stop), and
  // the cells of the rows above it as they were left on the terminal.
  int stopRow_ = -1;
  std::vector<Cell> stopCells_;
};

}  // namespace zephranol
