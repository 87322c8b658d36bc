// Drawing the differences between the screen model and the terminal.
#include "console/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/cp437.h"

namespace zephranol {

namespace {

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
// Plain characters are gathered this many at a time before they are
// appended to the frame.
constexpr int kPlainRun = 256;

// Without colours: the standard look (SGR 0), reverse video for the dialog's box
// (any colour on a non-black background), and the highlighted choice plain
// and bold, so that it stands out of the reversed box.
constexpr const char* kMonoReverse = "\x1b[0;7m";
constexpr const char* kMonoHighlight = "\x1b[0;1m";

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

void TerminalRenderer::moveTo(int row, int col) {
  if (row == termRow_ && col == termCol_) return;
  if (lastRow_ >= 0) {
    moveFromCursorLine(row, col);
  } else {
    out_ += "\x1b[";
    out_ += std::to_string(row + 1);
    out_ += ';';
    out_ += std::to_string(col + 1);
    out_ += 'H';
  }
  termRow_ = row;
  termCol_ = col;
  lastRow_ = row;
  wrapPending_ = false;
}

// Rows counted from the line the cursor is on, never from the window's top:
// a terminal keeps its cursor on its line when the window is resized, so
// bytes already on their way when that happens still reach the lines they
// were meant for (an absolute row would land on lines the terminal has
// pulled back from its history or pushed into it).
void TerminalRenderer::moveFromCursorLine(int row, int col) {
  if (termRow_ < 0 || termCol_ < 0) {
    // Waiting to wrap after the last column, or the column is not known.
    out_ += '\r';
    termCol_ = 0;
  }
  if (row < lastRow_) {
    out_ += "\x1b[";
    out_ += std::to_string(lastRow_ - row);
    out_ += 'A';
  } else if (row > lastRow_) {
    // Down by line feeds, not by a movement that stops at the bottom: on a
    // window that has become shorter meanwhile the rows below the cursor
    // are gone, and a line feed makes room as it would for a printed line.
    setAttr(kStandardColour);
    for (int i = lastRow_; i < row; ++i) out_ += "\r\n";
    termCol_ = 0;
  }
  if (col == termCol_) return;
  if (col == 0) {
    out_ += '\r';
    return;
  }
  out_ += "\x1b[";
  out_ += std::to_string(col + 1);
  out_ += 'G';
}

// To the bottom row to push lines into the history from there: down by a
// movement that stops at the window's edge, as line feeds on a window that
// has become shorter meanwhile would push lines that are to stay.
void TerminalRenderer::moveToBottomRow() {
  if (lastRow_ < 0) {
    moveTo(winRows_ - 1, 0);
    return;
  }
  out_ += '\r';
  if (lastRow_ < winRows_ - 1) {
    out_ += "\x1b[";
    out_ += std::to_string(winRows_ - 1 - lastRow_);
    out_ += 'B';
  }
  termRow_ = lastRow_ = winRows_ - 1;
  termCol_ = 0;
  wrapPending_ = false;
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
  advanceColumn();
}

// Where the terminal's cursor goes after one more glyph: past the last
// column it waits, and the next glyph starts the next line (scrolling on
// the bottom row). Its line is followed; no move relies on the wait.
void TerminalRenderer::advanceColumn() {
  if (wrapPending_) {
    wrapPending_ = false;
    if (lastRow_ >= 0) lastRow_ = std::min(lastRow_ + 1, winRows_ - 1);
    termRow_ = lastRow_;
    termCol_ = 0;
  }
  if (++termCol_ >= winCols_) {
    termRow_ = termCol_ = -1;
    wrapPending_ = true;
  }
}

// Cells written one after the other from where the cursor stands: each run
// of plain characters in one colour goes out in one piece, as a program that
// prints lines writes them (a burst of scrolled lines is mostly that).
void TerminalRenderer::putCells(const Cell* cells, int count) {
  int c = 0;
  while (c < count) {
    const std::uint8_t attr = cells[c].attr;
    setAttr(attr);
    int end = c;
    while (end < count && cells[end].attr == attr && cells[end].byte >= kFirstAscii &&
           cells[end].byte <= kLastAscii) {
      ++end;
    }
    if (end == c) {
      putGlyph(cells[c++].byte);
      continue;
    }
    char text[kPlainRun];
    while (c < end) {
      const int n = std::min(end - c, kPlainRun);
      for (int i = 0; i < n; ++i) text[i] = static_cast<char>(cells[c + i].byte);
      out_.append(text, static_cast<std::size_t>(n));
      // As putGlyph keeps it, cell by cell: past the last column the
      // terminal waits to wrap.
      for (int i = 0; i < n; ++i) advanceColumn();
      c += n;
    }
  }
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
  if (termRow_ != winRows_ - 1) moveToBottomRow();
  out_ += "\r\n";
  termRow_ = lastRow_ = winRows_ - 1;
  termCol_ = 0;
  wrapPending_ = false;
}

bool TerminalRenderer::blankCells(const Cell* cells, int count) {
  return std::all_of(cells, cells + count, [](const Cell& c) { return c == kBlankCell; });
}

bool TerminalRenderer::blankShown(int row) {
  const Cell* shown = &front(row, 0);
  for (int c = 0; c < winCols_; ++c) {
    if (!(shown[c] == kBlankCell || shown[c] == kUnknownCell)) return false;
  }
  return true;
}

// The row's cells up to its last one that is not blank, from column 0 where
// the cursor stands, on a row that shows blanks.
void TerminalRenderer::writeRowText(int row, const Cell* cells) {
  int last = gridCols_ - 1;
  while (last >= 0 && cells[last] == kBlankCell) --last;
  putCells(cells, last + 1);
  std::copy(cells, cells + last + 1, &front(row, 0));
}

void TerminalRenderer::eraseRow(int row) {
  setAttr(kStandardColour);
  moveTo(row, 0);
  out_ += "\x1b[2K";
  std::fill(front_.begin() + static_cast<std::ptrdiff_t>(row) * winCols_,
            front_.begin() + static_cast<std::ptrdiff_t>(row + 1) * winCols_, kBlankCell);
}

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
  // Short of the last column, where the terminal would wait to wrap.
  const std::size_t width = static_cast<std::size_t>(std::max(winCols_ - 1, 0));
  text = text.substr(0, std::min(text.size(), width));
  setAttr(kStandardColour);
  moveTo(winRows_ - 1, 0);
  // Without the terminal's wrap while it is written: on a window narrowed
  // since this was measured, a wrap on the bottom row would push a line
  // into the history before its time.
  out_ += "\x1b[?7l";
  out_ += kMonoReverse;
  for (const char c : text) putGlyph(static_cast<std::uint8_t>(c));
  out_ += "\x1b[0m\x1b[K\x1b[?7h";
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

}  // namespace zephranol
