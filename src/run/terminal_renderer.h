// TerminalRenderer: brings a VT/ANSI terminal up to date with a ScreenGrid.
// It keeps the cells the terminal shows (the front) and, on each update,
// produces one buffer of escape sequences for what changed:
//
//   ESC [ r ; c H   move the cursor (1-based)
//   LF at the bottom row   scroll the terminal, so lines reach its scrollback
//   ESC [ ... m     colour (SGR: 0 standard, 30-37/90-97 foreground, 40-47 background)
//   ESC [ ? 25 l / h   hide / show the cursor
//   BEL             the bell
//
// Cells the program has not written since it started are unknown: the
// terminal keeps showing what the shell left there until the program writes
// over them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/screen_grid.h"

namespace zephranol {

class TerminalRenderer {
 public:
  // utf8: draw code page 437 glyphs as UTF-8; otherwise ASCII stand-ins.
  TerminalRenderer(int rows, int cols, bool utf8);

  // The escape sequences that make the terminal show grid; forgets the
  // grid's recorded changes.
  const std::string& update(ScreenGrid& grid);

  // The terminal has shown the grid's changes by itself (text written to a
  // standard error that is the same terminal): take them as drawn.
  void assumeDrawn(ScreenGrid& grid);

  // Sequences that leave the terminal in its usual state: standard colour,
  // cursor shown.
  static std::string resetSequence();

 private:
  Cell& front(int row, int col) {
    return front_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
                  static_cast<std::size_t>(col)];
  }
  void scrollFront(long long rows);
  void moveTo(int row, int col);
  void setAttr(std::uint8_t attr);
  void putGlyph(std::uint8_t byte);

  int rows_;
  int cols_;
  bool utf8_;
  std::vector<Cell> front_;
  std::string out_;
  int termRow_ = -1;  // where the terminal's cursor is; -1: not known
  int termCol_ = -1;
  int termAttr_ = -1;
  bool cursorShown_ = true;
};

}  // namespace zephranol
