// Drawing the differences between the screen model and the terminal.
#include "run/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "run/cp437.h"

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

// Each byte gives exactly one character, so columns stay aligned: single and double lines become -
// or |, the four single corners +, byte 0 a space, and the rest a question mark.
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

// The front starts out unknown, so a changed grid cell is drawn even when it is blank, instead of
// being taken as already shown.
TerminalRenderer::TerminalRenderer(int rows, int cols, bool utf8)
    : rows_(rows),
      cols_(cols),
      utf8_(utf8),
      front_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), kUnknownCell) {}

std::string TerminalRenderer::resetSequence() { return "\x1b[0m\x1b[?25h"; }

void TerminalRenderer::moveTo(int row, int col) {
  // Neighbouring cells need no sequence, since putGlyph advances the known column. A position of
  // -1 matches no cell and so forces a move.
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
  if (attr == termAttr_) return;
  termAttr_ = attr;
  if (attr == kStandardColour) {
    out_ += "\x1b[0m";
    return;
  }
  // For 0x1E the foreground 14 is bright with colour 6, giving 93, and the background 1 gives 44:
  // ESC [ 0;93;44 m. The leading 0 clears what the previous colour set.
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
  if (utf8_) {
    appendUtf8(out_, cp437Glyph(byte));
  } else {
    out_ += asciiStandIn(byte);
  }
  // After the last column the terminal waits to wrap; never rely on that.
  if (++termCol_ >= cols_) termRow_ = termCol_ = -1;
}

void TerminalRenderer::scrollFront(long long rows) {
  // More rows than the screen has would only scroll blanks: 40 rows on a 25-row screen send 25
  // line feeds and leave the front all blank.
  const int k = static_cast<int>(std::min<long long>(rows, rows_));
  // A line feed scrolls only from the bottom row. Starting in column 0 also keeps the recorded
  // cursor position true afterwards.
  moveTo(rows_ - 1, 0);
  out_.append(static_cast<std::size_t>(k), '\n');
  const std::size_t shift = static_cast<std::size_t>(k) * static_cast<std::size_t>(cols_);
  // The front follows the terminal: on 80 columns, 2 rows move the cells up by 160 and blank the
  // last 160.
  std::move(front_.begin() + static_cast<std::ptrdiff_t>(shift), front_.end(), front_.begin());
  std::fill(front_.end() - static_cast<std::ptrdiff_t>(shift), front_.end(), kBlankCell);
}

const std::string& TerminalRenderer::update(ScreenGrid& grid) {
  out_.clear();
  // Scrolling comes before the cells are compared, because the grid already holds the scrolled
  // picture; otherwise nearly every row would differ and be drawn again.
  if (grid.scrolledRows() > 0) {
    // Scrolling the terminal's blank rows in uses the standard colour.
    setAttr(kStandardColour);
    scrollFront(grid.scrolledRows());
  }
  for (int r = 0; r < rows_; ++r) {
    const DirtySpan span = grid.dirtySpan(r);
    if (span.empty()) continue;
    for (int c = span.first; c <= span.last; ++c) {
      const Cell& back = grid.cell(r, c);
      Cell& shown = front(r, c);
      // A span can include cells that already look right; skipping one leaves a gap, which the
      // next moveTo bridges.
      if (back == shown) continue;
      moveTo(r, c);
      setAttr(back.attr);
      putGlyph(back.byte);
      shown = back;
    }
  }
  if (grid.bells() > 0) out_ += '\a';
  // Each frame ends in the standard colour, so error text written straight to the terminal does
  // not take on the last cell's colour.
  if (termAttr_ != kStandardColour) setAttr(kStandardColour);
  // The cursor is placed after the drawing, which has moved it about.
  moveTo(grid.cursorRow(), grid.cursorCol());
  if (grid.cursorVisible() != cursorShown_) {
    cursorShown_ = grid.cursorVisible();
    out_ += cursorShown_ ? "\x1b[?25h" : "\x1b[?25l";
  }
  // The changes are cleared only once the scroll, the spans and the bells have been read.
  grid.takeChanges();
  return out_;
}

void TerminalRenderer::assumeDrawn(ScreenGrid& grid) {
  const long long scrolled = grid.scrolledRows();
  if (scrolled > 0) {
    // The front is shifted just as in scrollFront, but no line feeds are sent, because the
    // terminal has already scrolled.
    const int k = static_cast<int>(std::min<long long>(scrolled, rows_));
    const std::size_t shift = static_cast<std::size_t>(k) * static_cast<std::size_t>(cols_);
    std::move(front_.begin() + static_cast<std::ptrdiff_t>(shift), front_.end(), front_.begin());
    std::fill(front_.end() - static_cast<std::ptrdiff_t>(shift), front_.end(), kBlankCell);
  }
  for (int r = 0; r < rows_; ++r) {
    const DirtySpan span = grid.dirtySpan(r);
    for (int c = span.first; c <= span.last; ++c) front(r, c) = grid.cell(r, c);
  }
  // The text left the terminal's cursor where the grid has its own; recording that lets the next
  // moveTo skip or send the right move.
  termRow_ = grid.cursorRow();
  termCol_ = grid.cursorCol();
  grid.takeChanges();
}

}  // namespace zephranol
