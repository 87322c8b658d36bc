// ScreenGrid: the console's screen as a model, independent of any terminal.
// A grid of cells (one code page 437 byte and one colour attribute each), a
// cursor, and the rendering rules of console output: wrap after the last
// column, scroll at the bottom, BS, CR, LF and BEL.
//
// Rows are kept in a ring so that a scroll costs one row, not the whole grid.
// For the renderer the grid remembers what changed since it last looked: the
// span of written columns in each row (the span travels with its row when
// the grid scrolls), the number of rows scrolled, and the bells rung. When
// asked to, it also keeps every row that leaves it, in order, with its span:
// the rows scrolled off the top, and the rows of content that a clear takes
// away (the rows down to the lowest one that has held anything, the shell's
// rows above the start included), so that a terminal's history can receive
// them. The region the renderer must keep in view on a window smaller than
// the grid (the error dialog's box) is noted here too. None of this changes
// what the cells hold.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zephranol {

inline constexpr std::uint8_t kStandardColour = 0x07;  // white on black
inline constexpr std::uint8_t kBoxColour = 0x4F;       // bright white on red
inline constexpr std::uint8_t kChoiceColour = 0x1F;    // bright white on blue

struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t attr = kStandardColour;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Columns of a row written since the renderer last looked; empty when
// first > last.
struct DirtySpan {
  int first = 1;
  int last = 0;
  bool empty() const { return first > last; }
};

// Rows and columns from top-left to bottom-right, both included.
struct GridRect {
  int top = 0;
  int left = 0;
  int bottom = -1;
  int right = -1;
  bool empty() const { return bottom < top || right < left; }
};

class ScreenGrid {
 public:
  // REQUIRES: rows > 0, cols > 0.
  ScreenGrid(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  void setCursor(int row, int col);
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  std::uint8_t colour() const { return colour_; }
  void setColour(std::uint8_t attr) { colour_ = attr; }

  const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
  void setCell(int row, int col, Cell c);
  // The bytes of a row (valid until the next call), for tests and tools.
  std::string_view rowText(int row) const;

  // Renders bytes at the cursor with the console rules.
  void render(std::string_view bytes);
  // Every cell a space in the current colour, cursor home.
  void clear();

  // --- for the renderer ---
  DirtySpan dirtySpan(int row) const { return dirty_[physical(row)]; }
  // Rows that left the grid since the last takeChanges: scrolled off the
  // top, or taken away by a clear while rows are kept.
  long long scrolledRows() const { return scrolled_; }
  int bells() const { return bells_; }
  // Anything recorded since the last takeChanges.
  bool changed() const;
  // Forgets the recorded changes (the renderer has drawn them).
  void takeChanges();

  // Keep the rows that leave the grid until the next takeChanges.
  void setKeepLeavingRows(bool keep) { keepLeaving_ = keep; }
  // The rows kept, oldest first (as many as scrolledRows() when kept).
  int leftRows() const { return static_cast<int>(leftSpans_.size()); }
  const Cell& leftCell(int index, int col) const {
    return leftCells_[static_cast<std::size_t>(index) * static_cast<std::size_t>(cols_) +
                      static_cast<std::size_t>(col)];
  }
  DirtySpan leftSpan(int index) const { return leftSpans_[static_cast<std::size_t>(index)]; }
  // Rows from the top that hold (or may hold) content: the rows the shell
  // left above the start of the program count, as does every row written.
  int usedRows() const { return usedRows_; }
  void setUsedRows(int rows) { usedRows_ = rows < 0 ? 0 : rows > rows_ ? rows_ : rows; }

  // The region to keep in view when the window is smaller than the grid;
  // empty: the cursor.
  const GridRect& focus() const { return focus_; }
  void setFocus(GridRect r) { focus_ = r; }

 private:
  int physical(int row) const {
    int p = top_ + row;
    return p >= rows_ ? p - rows_ : p;
  }
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(physical(row)) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(col);
  }
  void markDirty(int row, int col);
  void keepLeavingRow(int row);
  void lineFeed();
  void scrollUp();
  void backspace();
  // Writes the plain bytes from `from` on at the cursor, up to the first
  // control byte or the end of the row; returns where it stopped.
  std::size_t putRun(std::string_view bytes, std::size_t from);

  int rows_;
  int cols_;
  int top_ = 0;  // physical index of the first row
  std::vector<Cell> cells_;
  std::vector<DirtySpan> dirty_;  // by physical row
  mutable std::vector<char> rowBytes_;
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  bool cursorVisible_ = true;
  std::uint8_t colour_ = kStandardColour;
  long long scrolled_ = 0;
  int bells_ = 0;
  bool keepLeaving_ = false;
  std::vector<Cell> leftCells_;  // room for the kept rows: leftSpans_.size() rows in use
  std::vector<Cell> blankRow_;  // a row of blanks in the colour of the last scroll
  std::vector<DirtySpan> leftSpans_;
  int usedRows_ = 0;
  GridRect focus_;
};

}  // namespace zephranol
