// The rendering rules of console output on the screen model.
#include "console/screen_grid.h"

#include <algorithm>
#include <cstring>

namespace zephranol {

namespace {
constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;

// Bytes that are no control character of the console rules.
bool isPlain(std::uint8_t b) { return b != kBel && b != kBs && b != kLf && b != kCr; }
}  // namespace

ScreenGrid::ScreenGrid(int rows, int cols)
    : rows_(rows),
      cols_(cols),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)),
      dirty_(static_cast<std::size_t>(rows)) {}

void ScreenGrid::setCursor(int row, int col) {
  cursorRow_ = std::clamp(row, 0, rows_ - 1);
  cursorCol_ = std::clamp(col, 0, cols_ - 1);
}

void ScreenGrid::markDirty(int row, int col) {
  DirtySpan& d = dirty_[physical(row)];
  if (d.empty()) {
    d.first = d.last = col;
  } else {
    d.first = std::min(d.first, col);
    d.last = std::max(d.last, col);
  }
}

void ScreenGrid::setCell(int row, int col, Cell c) {
  // Marked even when unchanged: the terminal may still show what was there
  // before the program started, which the grid cannot know.
  cells_[index(row, col)] = c;
  markDirty(row, col);
  if (row >= usedRows_ && !(c == Cell{})) usedRows_ = row + 1;
}

void ScreenGrid::keepLeavingRow(int row) {
  if (!keepLeaving_) return;
  // A plain copy into room kept from one frame to the next: a long report
  // sends every one of its lines this way.
  const std::size_t cols = static_cast<std::size_t>(cols_);
  const std::size_t kept = leftSpans_.size() * cols;
  if (leftCells_.size() < kept + cols) leftCells_.resize(std::max(2 * leftCells_.size(), kept + cols));
  std::memcpy(&leftCells_[kept], &cells_[index(row, 0)], sizeof(Cell) * cols);
  leftSpans_.push_back(dirty_[physical(row)]);
}

std::string_view ScreenGrid::rowText(int row) const {
  rowBytes_.resize(static_cast<std::size_t>(cols_));
  for (int c = 0; c < cols_; ++c) rowBytes_[c] = static_cast<char>(cell(row, c).byte);
  return {rowBytes_.data(), rowBytes_.size()};
}

void ScreenGrid::scrollUp() {
  // The old top row becomes the new bottom row, blank in the current colour.
  keepLeavingRow(0);
  if (usedRows_ > 0) --usedRows_;
  const int oldTop = top_;
  top_ = top_ + 1 == rows_ ? 0 : top_ + 1;
  if (blankRow_.empty() || blankRow_[0].attr != colour_) {
    blankRow_.assign(static_cast<std::size_t>(cols_), Cell{' ', colour_});
  }
  std::memcpy(&cells_[static_cast<std::size_t>(oldTop) * static_cast<std::size_t>(cols_)],
              blankRow_.data(), sizeof(Cell) * static_cast<std::size_t>(cols_));
  // The terminal scrolls in a blank row of the standard colour; only a
  // different colour needs drawing.
  dirty_[oldTop] = colour_ == kStandardColour ? DirtySpan{} : DirtySpan{0, cols_ - 1};
  ++scrolled_;
}

void ScreenGrid::lineFeed() {
  cursorCol_ = 0;
  if (cursorRow_ + 1 < rows_) {
    ++cursorRow_;
  } else {
    scrollUp();
  }
}

void ScreenGrid::backspace() {
  if (cursorCol_ > 0) {
    --cursorCol_;
  } else if (cursorRow_ > 0) {
    --cursorRow_;
    cursorCol_ = cols_ - 1;
  } else {
    return;
  }
  setCell(cursorRow_, cursorCol_, Cell{' ', colour_});
}

std::size_t ScreenGrid::putRun(std::string_view bytes, std::size_t from) {
  // Plain bytes up to the end of the row are written as a run, with the
  // effect of writing them cell by cell: one span to widen and one row to
  // look up instead of one per byte.
  const std::size_t room = static_cast<std::size_t>(cols_ - cursorCol_);
  std::size_t end = from;
  while (end < bytes.size() && end - from < room && isPlain(static_cast<std::uint8_t>(bytes[end]))) {
    ++end;
  }
  const int count = static_cast<int>(end - from);
  Cell* cells = &cells_[index(cursorRow_, cursorCol_)];
  for (int i = 0; i < count; ++i) {
    cells[i] = Cell{static_cast<std::uint8_t>(bytes[from + static_cast<std::size_t>(i)]), colour_};
  }
  markDirty(cursorRow_, cursorCol_);
  markDirty(cursorRow_, cursorCol_ + count - 1);
  if (cursorRow_ >= usedRows_) {
    for (int i = 0; i < count; ++i) {
      if (!(cells[i] == Cell{})) {
        usedRows_ = cursorRow_ + 1;
        break;
      }
    }
  }
  cursorCol_ += count;
  if (cursorCol_ >= cols_) lineFeed();
  return end;
}

void ScreenGrid::render(std::string_view bytes) {
  cursorRow_ = std::min(cursorRow_, rows_ - 1);
  cursorCol_ = std::min(cursorCol_, cols_ - 1);
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (isPlain(b)) {
      i = putRun(bytes, i) - 1;
      continue;
    }
    switch (b) {
      case kBel:
        ++bells_;
        break;
      case kBs:
        backspace();
        break;
      case kLf:
        lineFeed();
        break;
      case kCr:
        cursorCol_ = 0;
        if (i + 1 < n && bytes[i + 1] == static_cast<char>(kLf)) {
          ++i;
          lineFeed();
        }
        break;
      default:
        break;
    }
  }
}

void ScreenGrid::clear() {
  if (keepLeaving_) {
    for (int r = 0; r < usedRows_; ++r) keepLeavingRow(r);
    scrolled_ += usedRows_;
  }
  usedRows_ = 0;
  std::fill(cells_.begin(), cells_.end(), Cell{' ', colour_});
  std::fill(dirty_.begin(), dirty_.end(), DirtySpan{0, cols_ - 1});
  cursorRow_ = cursorCol_ = 0;
}

void ScreenGrid::takeChanges() {
  std::fill(dirty_.begin(), dirty_.end(), DirtySpan{});
  scrolled_ = 0;
  bells_ = 0;
  leftSpans_.clear();  // the cells' room stays for the next frame
}

bool ScreenGrid::changed() const {
  if (scrolled_ > 0 || bells_ > 0) return true;
  for (const DirtySpan& span : dirty_) {
    if (!span.empty()) return true;
  }
  return false;
}

}  // namespace zephranol
