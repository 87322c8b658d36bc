// The bytes the terminal renderer writes: cursor movements that follow the
// terminal's own cursor, colours, glyphs and erased rows.
#include <algorithm>
#include <array>
#include <cstring>

#include "console/cp437.h"
#include "console/terminal_renderer.h"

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
    out_ += attr == kChoiceColour ? kMonoHighlight : kReverseVideo;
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

}  // namespace zephranol
