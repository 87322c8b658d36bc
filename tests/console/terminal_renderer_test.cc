// The terminal renderer's output, played on a small terminal model that
// keeps a history as real terminals do (a line feed on the bottom row pushes
// the top row into it): for sequences of output, scrolling, clears and
// window sizes, the history and the screen that result.
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/screen_grid.h"

namespace zephranol {
namespace {

// Understands what the renderer sends: CUP, CUU, CUD, CHA, EL 0 and 2, SGR,
// the wrap at the last column off and on, cursor shown and hidden, CR, LF,
// BEL and printable bytes, with the wrap that waits after the last column. A row the cursor wrapped off is marked as going on
// in the next one, as copy tools join them. A resize moves the lines as a
// terminal with a history does: lines are wrapped again to the new width, a
// shorter window drops the rows below the cursor and then pushes its top
// rows into the history, a taller one pulls lines back from the history.
class TerminalModel {
 public:
  TerminalModel(int rows, int cols)
      : rows_(rows), cols_(cols), screen_(rows, blankRow()), wrapped_(rows, false) {}

  void setRow(int row, const std::string& text) {
    screen_[row] = (text + blankRow()).substr(0, cols_);
  }
  void resize(int rows, int cols) {
    pendingWrap_ = false;
    if (cols != cols_) rewrap(cols);
    if (rows < rows_) {
      const int below = std::min(rows_ - rows, rows_ - 1 - row_);
      screen_.resize(screen_.size() - below);
      wrapped_.resize(wrapped_.size() - below);
      for (int i = 0; i < rows_ - rows - below; ++i) {
        history_.push_back(screen_.front());
        historyWrapped_.push_back(wrapped_.front());
        screen_.erase(screen_.begin());
        wrapped_.erase(wrapped_.begin());
        --row_;
      }
    } else {
      for (int i = rows_; i < rows && !history_.empty(); ++i) {
        screen_.insert(screen_.begin(), history_.back());
        wrapped_.insert(wrapped_.begin(), historyWrapped_.back());
        history_.pop_back();
        historyWrapped_.pop_back();
        ++row_;
      }
      screen_.resize(rows, blankRow());
      wrapped_.resize(rows, false);
    }
    rows_ = rows;
  }

  void feed(std::string bytes) {
    // An escape sequence cut by the end of the bytes is finished by the next.
    bytes.insert(0, partial_);
    partial_.clear();
    const std::size_t escape = bytes.rfind('\x1b');
    if (escape != std::string::npos) {
      std::size_t j = escape + 2;
      while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
      if (j >= bytes.size()) {
        partial_ = bytes.substr(escape);
        bytes.erase(escape);
      }
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j;
      } else if (c == '\r') {
        col_ = 0;
        pendingWrap_ = false;
      } else if (c == '\n') {
        lineFeed();
      } else if (c == '\a') {
        ++bells;
      } else {
        if (pendingWrap_) {
          wrapped_[row_] = true;
          col_ = 0;
          lineFeed();
        }
        screen_[row_][col_] = c;
        if (col_ + 1 < cols_) {
          ++col_;
        } else {
          pendingWrap_ = autowrap_;  // else the last column is written over
        }
      }
    }
  }

  std::vector<std::string> history() const { return trimmed(history_); }
  std::vector<std::string> screen() const { return trimmed(screen_); }
  // History and screen as lines, wrapped rows joined, trailing blank rows
  // of the screen left out.
  std::vector<std::string> joined() const {
    std::vector<std::string> rows = history_;
    rows.insert(rows.end(), screen_.begin(), screen_.end());
    std::vector<bool> wrapped = historyWrapped_;
    wrapped.insert(wrapped.end(), wrapped_.begin(), wrapped_.end());
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      line += wrapped[i] ? rows[i] : rows[i].substr(0, rows[i].find_last_not_of(' ') + 1);
      if (!wrapped[i]) {
        out.push_back(line);
        line.clear();
      }
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursorShown() const { return cursorShown_; }
  int bells = 0;
  // A movement beyond the window stops at its edge, as in a real terminal,
  // instead of failing the test.
  bool clampMoves = false;

 private:
  std::string blankRow() const { return std::string(cols_, ' '); }
  static std::vector<std::string> trimmed(std::vector<std::string> rows) {
    for (auto& r : rows) r.erase(r.find_last_not_of(' ') + 1);
    return rows;
  }
  void lineFeed() {
    pendingWrap_ = false;
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    history_.push_back(screen_.front());
    historyWrapped_.push_back(wrapped_.front());
    screen_.erase(screen_.begin());
    wrapped_.erase(wrapped_.begin());
    screen_.push_back(blankRow());
    wrapped_.push_back(false);
  }
  // Every line of history and screen wrapped again at cols; the screen keeps
  // its number of rows, ending where it ended, the cursor on its cell.
  void rewrap(int cols) {
    std::vector<std::string> rows = history_;
    rows.insert(rows.end(), screen_.begin(), screen_.end());
    std::vector<bool> wrapped = historyWrapped_;
    wrapped.insert(wrapped.end(), wrapped_.begin(), wrapped_.end());
    const std::size_t cursorAt = history_.size() + static_cast<std::size_t>(row_);
    std::vector<std::string> outRows;
    std::vector<bool> outWrapped;
    std::size_t cursorRow = 0;
    int cursorCol = 0;
    std::string line;
    int offset = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == cursorAt) offset = static_cast<int>(line.size()) + col_;
      line += rows[i];
      if (wrapped[i]) continue;
      line.erase(line.find_last_not_of(' ') + 1);
      const std::size_t start = outRows.size();
      const std::size_t count = std::max<std::size_t>(1, (line.size() + cols - 1) / cols);
      for (std::size_t j = 0; j < count; ++j) {
        outRows.push_back((line.substr(std::min(line.size(), j * cols), cols) + std::string(cols, ' ')).substr(0, cols));
        outWrapped.push_back(j + 1 < count);
      }
      if (offset >= 0) {
        // Past the end of its line the cursor stays on the line's last row.
        cursorRow = std::min(start + static_cast<std::size_t>(offset / cols), start + count - 1);
        cursorCol = std::min(offset - static_cast<int>(cursorRow - start) * cols, cols - 1);
        offset = -1;
      }
      line.clear();
    }
    cols_ = cols;
    while (outRows.size() < static_cast<std::size_t>(rows_)) {
      outRows.push_back(blankRow());
      outWrapped.push_back(false);
    }
    std::size_t top = outRows.size() - static_cast<std::size_t>(rows_);
    if (cursorRow < top) top = cursorRow;
    history_.assign(outRows.begin(), outRows.begin() + static_cast<std::ptrdiff_t>(top));
    historyWrapped_.assign(outWrapped.begin(), outWrapped.begin() + static_cast<std::ptrdiff_t>(top));
    screen_.assign(outRows.begin() + static_cast<std::ptrdiff_t>(top), outRows.end());
    wrapped_.assign(outWrapped.begin() + static_cast<std::ptrdiff_t>(top), outWrapped.end());
    screen_.resize(rows_, blankRow());
    wrapped_.resize(rows_, false);
    row_ = static_cast<int>(cursorRow - top);
    col_ = cursorCol;
  }
  void control(const std::string& params, char final) {
    pendingWrap_ = false;
    if (final == 'H') {
      const auto semicolon = params.find(';');
      row_ = std::stoi(params.substr(0, semicolon)) - 1;
      col_ = std::stoi(params.substr(semicolon + 1)) - 1;
      if (clampMoves) {
        // Sent for a window the program thought larger.
        row_ = std::clamp(row_, 0, rows_ - 1);
        col_ = std::clamp(col_, 0, cols_ - 1);
      }
      ASSERT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) << params;
    } else if (final == 'A' || final == 'B') {
      // Up or down, stopping at the window's edge.
      const int n = params.empty() ? 1 : std::stoi(params);
      row_ = std::clamp(final == 'A' ? row_ - n : row_ + n, 0, rows_ - 1);
    } else if (final == 'G') {
      col_ = std::min(std::stoi(params), cols_) - 1;
    } else if (final == 'K') {
      const int from = params == "2" ? 0 : col_;
      for (int c = from; c < cols_; ++c) screen_[row_][c] = ' ';
      if (from == 0) wrapped_[row_] = false;
    } else if ((final == 'h' || final == 'l') && params == "?7") {
      autowrap_ = final == 'h';
    } else if (final == 'h' || final == 'l') {
      ASSERT_EQ(params, "?25");
      cursorShown_ = final == 'h';
    } else {
      ASSERT_EQ(final, 'm') << params;
    }
  }

  int rows_;
  int cols_;
  std::vector<std::string> screen_;
  std::vector<bool> wrapped_;
  std::vector<std::string> history_;
  std::vector<bool> historyWrapped_;
  int row_ = 0;
  int col_ = 0;
  bool pendingWrap_ = false;
  bool autowrap_ = true;
  bool cursorShown_ = true;
  std::string partial_;
};

std::string lines(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += "\r\nline " + std::to_string(i);
  return out;
}

std::vector<std::string> lineTexts(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A run: the grid, its renderer and the terminal it draws on.
struct Scene {
  Scene(int rows, int cols, int startRow)
      : grid(rows, cols), renderer(rows, cols, false), terminal(rows, cols) {
    grid.setKeepLeavingRows(true);
    grid.setCursor(startRow, 0);
    grid.setUsedRows(startRow);
    grid.takeChanges();
  }
  std::string frame() {
    std::string bytes = renderer.update(grid);
    terminal.feed(bytes);
    return bytes;
  }
  void resize(int rows, int cols) {
    terminal.resize(rows, cols);
    renderer.setWindowSize(rows, cols, terminal.row());
  }
  ScreenGrid grid;
  TerminalRenderer renderer;
  TerminalModel terminal;
};

struct HistoryCase {
  const char* name;
  int startRow;
  std::vector<std::string> shell;  // what the terminal shows above the start
  std::function<void(Scene&)> run;
  std::vector<std::string> history;
  std::vector<std::string> screen;
};

constexpr int kRows = 5;
constexpr int kCols = 12;

TEST(TerminalRenderer, EveryRowLeavingTheGridReachesTheHistoryOnceInOrder) {
  const std::vector<std::string> blank(kRows, "");
  const HistoryCase cases[] = {
      {"lines that fit", 0, {},
       [](Scene& s) {
         s.grid.render(lines(1, 3));
         s.frame();
       },
       {}, {"", "line 1", "line 2", "line 3", ""}},
      {"one frame per line", 0, {},
       [](Scene& s) {
         for (int i = 1; i <= 9; ++i) {
           s.grid.render(lines(i, i));
           s.frame();
         }
       },
       concat({""}, lineTexts(1, 4)), lineTexts(5, 9)},
      {"many more rows than the screen in one frame", 0, {},
       [](Scene& s) {
         s.grid.render(lines(1, 40));
         s.frame();
       },
       concat({""}, lineTexts(1, 35)), lineTexts(36, 40)},
      {"the shell's rows above the start scroll away unchanged", 2, {"$ one", "$ two"},
       [](Scene& s) {
         s.grid.render(lines(1, 12));
         s.frame();
       },
       concat({"$ one", "$ two", ""}, lineTexts(1, 7)), lineTexts(8, 12)},
      {"a row changed after it was drawn leaves as it was last", 0, {},
       [](Scene& s) {
         s.grid.render(lines(1, 4));
         s.frame();
         s.grid.render("\bxy");  // line 4 becomes "line xy"
         s.grid.render(lines(5, 7));
         s.frame();
       },
       {"", "line 1", "line 2"}, {"line 3", "line xy", "line 5", "line 6", "line 7"}},
      {"a clear takes the rows with content into the history", 1, {"$ run"},
       [](Scene& s) {
         s.grid.render(lines(1, 2));
         s.frame();
         s.grid.clear();
         s.grid.render(lines(3, 3));
         s.frame();
       },
       {"$ run", "", "line 1", "line 2"}, {"", "line 3", "", "", ""}},
      {"a clear and more lines within one frame", 0, {},
       [](Scene& s) {
         s.grid.render(lines(1, 6));
         s.grid.clear();
         s.grid.render(lines(7, 12));
         s.frame();
       },
       concat(concat({""}, lineTexts(1, 6)), {"", "line 7"}), lineTexts(8, 12)},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(kRows, kCols, c.startRow);
    for (std::size_t i = 0; i < c.shell.size(); ++i) s.terminal.setRow(static_cast<int>(i), c.shell[i]);
    c.run(s);
    EXPECT_EQ(s.terminal.history(), c.history);
    EXPECT_EQ(s.terminal.screen(), c.screen);
    EXPECT_EQ(s.terminal.row(), s.grid.cursorRow());
    EXPECT_EQ(s.terminal.col(), s.grid.cursorCol());
  }
}

// The grid's rows and columns that a window of rows x cols shows from
// (top, left), blank beyond the grid.
std::vector<std::string> clipped(const ScreenGrid& grid, int top, int left, int rows, int cols) {
  std::vector<std::string> out;
  for (int r = top; r < top + rows; ++r) {
    std::string row;
    if (r >= 0 && r < grid.rows()) {
      const std::string full(grid.rowText(r));
      if (left < grid.cols()) row = full.substr(left, cols);
    }
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

struct WindowCase {
  const char* name;
  int winRows;
  int winCols;
  std::function<void(ScreenGrid&)> after;  // what happens once the window has its size
  int top;   // the viewport expected
  int left;
  bool cursorShown;
};

TEST(TerminalRenderer, AResizedWindowShowsTheGridClippedOrWithBlanksAround) {
  constexpr int kGridRows = 10;
  constexpr int kGridCols = 20;
  const auto dialog = [](ScreenGrid& g) {
    g.setFocus(GridRect{2, 4, 5, 15});
    g.setCursorVisible(false);
    for (int r = 2; r <= 5; ++r) {
      for (int c = 4; c <= 15; ++c) g.setCell(r, c, Cell{'#', kBoxColour});
    }
  };
  const WindowCase cases[] = {
      {"larger: the line pulled back from the history, the grid, blanks", 14, 30, nullptr, -1, 0,
       true},
      {"shorter: the cursor's row stays in view", 6, 20, nullptr, 4, 0, true},
      {"shorter, then output that moves the cursor", 6, 20,
       [](ScreenGrid& g) { g.render("\r\nabc"); }, 4, 0, true},
      {"smaller with the dialog up: the box is shown whole", 6, 14, dialog, 2, 2, false},
      {"narrower than the box: its left part", 6, 8, dialog, 2, 4, false},
      {"the grid's own size again", 10, 20, nullptr, 0, 0, true},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(kGridRows, kGridCols, 0);
    s.grid.render(lines(1, 9));
    s.grid.render("\r\n0123456789abcdef");  // cursor at row 9, column 16
    s.frame();
    // The terminal moves its lines itself; the lines it pulls back from its
    // history (above the grid) stay.
    s.resize(c.winRows, c.winCols);
    s.frame();
    if (c.after) {
      c.after(s.grid);
      s.frame();
    }
    EXPECT_EQ(s.renderer.viewTop(), c.top);
    EXPECT_EQ(s.renderer.viewLeft(), c.left);
    EXPECT_EQ(s.terminal.screen(), clipped(s.grid, c.top, c.left, c.winRows, c.winCols));
    EXPECT_EQ(s.terminal.cursorShown(), c.cursorShown);
    if (c.cursorShown) {
      EXPECT_EQ(s.terminal.row(), s.grid.cursorRow() - c.top);
      EXPECT_EQ(s.terminal.col(), s.grid.cursorCol() - c.left);
    }
  }
}

// A frame that reaches the terminal after it was resized once more must not
// move over rows that are gone: the lines the terminal kept through a resize
// are not sent again, so the frame after it holds no movement over them.
TEST(TerminalRenderer, LinesTheTerminalKeptThroughAResizeAreNotSentAgain) {
  const struct {
    const char* name;
    int rows;
    int cols;
    int top;
  } cases[] = {
      {"shorter", 6, 20, 4},
      {"taller", 14, 20, -1},
      {"narrower, every row still fits", 10, 17, 0},
      {"wider", 10, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(10, 20, 0);
    s.grid.render(lines(1, 9));
    s.grid.render("\r\n0123456789abcdef");
    s.frame();
    s.resize(c.rows, c.cols);
    const std::string frame = s.frame();
    EXPECT_EQ(frame.find("line"), std::string::npos) << frame;
    EXPECT_EQ(frame.find('A'), std::string::npos) << frame;  // no move up
    EXPECT_EQ(s.renderer.viewTop(), c.top);
    EXPECT_EQ(s.terminal.screen(), clipped(s.grid, c.top, 0, c.rows, c.cols));
    s.grid.render("\r\nnext");
    s.frame();
    EXPECT_EQ(s.terminal.joined(), concat(concat({""}, lineTexts(1, 9)), {"0123456789abcdef", "next"}));
  }
}

TEST(TerminalRenderer, RowsScrolledInASmallerWindowStillReachTheHistory) {
  Scene s(kRows, kCols, 0);
  s.resize(3, 8);
  s.grid.render(lines(1, 4));
  s.frame();
  s.grid.render(lines(5, 9));
  s.frame();
  EXPECT_EQ(s.terminal.history(), concat({""}, lineTexts(1, 6)));
  EXPECT_EQ(s.terminal.screen(), lineTexts(7, 9));
}

struct NarrowCase {
  const char* name;
  std::function<void(Scene&)> after;  // what happens once the window is narrower
  std::vector<std::string> screen;
  int row;  // the cursor expected
  int col;
};

// On a window narrower than the grid the terminal wraps the lines above the
// cursor itself; they go whole into the history, and the grid's rows are
// written whole from the cursor's row on, for the terminal to wrap.
TEST(TerminalRenderer, ANarrowerWindowWrapsTheRowsWhole) {
  const std::vector<std::string> blank4(4, "");
  const NarrowCase cases[] = {
      {"the cursor's row wraps, the lines above are in the history", nullptr,
       concat({"0123456789", "abcdef"}, blank4), 1, 6},
      {"output goes on below it", [](Scene& s) { s.grid.render("\r\nabc"); },
       concat({"0123456789", "abcdef", "abc"}, {"", "", ""}), 2, 3},
      {"rows leave the window whole",
       [](Scene& s) { s.grid.render("\r\nABCDEFGHIJKLMNOPQRS\r\nxy\r\nTUVWXYZ0123456\r\nz"); },
       {"ABCDEFGHIJ", "KLMNOPQRS", "xy", "TUVWXYZ012", "3456", "z"}, 5, 1},
      {"rows leave the grid while the window is narrow",
       [](Scene& s) {
         s.grid.render(lines(10, 30));
         s.frame();
         s.grid.render("\r\n0123456789ABCDEFGHIJ");
       },
       {"line 28", "line 29", "line 30", "0123456789", "ABCDEFGHIJ", ""}, 5, 0},
  };
  for (const NarrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(10, 20, 0);
    s.grid.render(lines(1, 9));
    s.grid.render("\r\n0123456789abcdef");
    s.frame();
    std::vector<std::string> before = s.terminal.joined();
    s.resize(6, 10);
    s.frame();
    if (c.after) {
      c.after(s);
      s.frame();
    }
    EXPECT_EQ(s.terminal.screen(), c.screen);
    EXPECT_EQ(s.terminal.row(), c.row);
    EXPECT_EQ(s.terminal.col(), c.col);
    // Everything written is there once, each row one line.
    std::vector<std::string> all = s.terminal.joined();
    ASSERT_GE(all.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(before.size())), before);
  }
}

// Random output, one line per row of the grid at most, with resizes at random
// moments between frames (shorter, taller, narrower, wider, and back): after
// every frame the terminal's history and screen hold every line written,
// once, in order, each whole.
TEST(TerminalRenderer, ResizesAtAnyMomentKeepEveryLineOnceInOrder) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uint32_t state = seed;
    const auto next = [&state](int n) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    constexpr int kGridRows = 6;
    constexpr int kGridCols = 12;
    Scene s(kGridRows, kGridCols, 0);
    std::vector<std::string> written{""};
    std::string log;
    int number = 0;
    for (int step = 0; step < 60; ++step) {
      if (next(3) == 0) {
        const int rows = 2 + next(10);
        const int cols = next(2) == 0 ? kGridCols + next(6) : 4 + next(kGridCols - 4);
        s.resize(rows, cols);
        log += "resize " + std::to_string(rows) + "x" + std::to_string(cols) + " top " +
               std::to_string(s.renderer.viewTop()) + "\n";
      }
      for (int n = next(kGridRows * 2); n > 0; --n) {
        std::string text = "L" + std::to_string(++number);
        // Shorter than the grid's row: a full row would be followed by an
        // empty one on the screen.
        text += std::string(static_cast<std::size_t>(next(kGridCols - static_cast<int>(text.size()))), 'x');
        s.grid.render("\r\n" + text);
        written.push_back(text);
      }
      s.frame();
      log += "frame, top " + std::to_string(s.renderer.viewTop()) + " in history " +
             std::to_string(s.renderer.rowsInHistory()) + "\n";
      const std::vector<std::string> got = s.terminal.joined();
      if (got != (number == 0 ? std::vector<std::string>{} : written)) {
        std::string diff;
        for (std::size_t i = 0; i < std::max(got.size(), written.size()); ++i) {
          const std::string a = i < got.size() ? got[i] : "-";
          const std::string b = i < written.size() ? written[i] : "-";
          if (a != b || diff.size() > 0) diff += a + " | " + b + "\n";
          if (diff.size() > 600) break;
        }
        std::string screen;
        for (const std::string& r : s.terminal.screen()) screen += "[" + r + "]\n";
        ADD_FAILURE() << "step " << step << "\n" << log << "\n" << diff << screen << s.terminal.row() << ","
               << s.terminal.col() << " grid cursor " << s.grid.cursorRow() << "," << s.grid.cursorCol();
        break;
      }
    }
  }
}

// As a real terminal is resized: the window changes while a frame's bytes
// (with the progress line drawn over the bottom row and taken away again)
// are on their way, and the program learns of it only frames later, when
// it asks where the cursor is once everything sent has arrived. What was
// sent for the old window must still land on the lines it was meant for.
TEST(TerminalRenderer, ResizesTheProgramLearnsOfLateKeepEveryLineOnceInOrder) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uint32_t state = seed;
    const auto next = [&state](int n) {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    constexpr int kGridRows = 6;
    constexpr int kGridCols = 12;
    // Lines narrower than the narrowest window, the cursor after them
    // included: the rows the terminal shows are one line each, so no frame
    // depends on how it wraps them.
    constexpr int kLineCols = 8;
    Scene s(kGridRows, kGridCols, 0);
    s.terminal.clampMoves = true;
    std::vector<std::string> written{""};
    std::string log;
    int number = 0;
    // The output has filled the grid: the cursor is on its bottom row, as
    // while reports scroll by (nothing below it that a shorter window
    // could take away).
    for (int n = 0; n < kGridRows; ++n) {
      s.grid.render("\r\nL" + std::to_string(++number));
      written.push_back("L" + std::to_string(number));
    }
    s.frame();
    int lateFrames = -1;  // frames still drawn for the old window
    int newRows = 0;
    int newCols = 0;
    for (int step = 0; step < 80; ++step) {
      std::string bytes = s.renderer.removeOverlay(s.grid);
      for (int n = next(kGridRows * 2); n > 0; --n) {
        std::string text = "L" + std::to_string(++number);
        text += std::string(static_cast<std::size_t>(next(kLineCols - static_cast<int>(text.size()))), 'x');
        s.grid.render("\r\n" + text);
        written.push_back(text);
      }
      bytes += s.renderer.update(s.grid);
      if (next(2) == 0) bytes += s.renderer.drawOverlay("busy 42%", s.grid);
      if (lateFrames < 0 && next(3) == 0) {
        newRows = 2 + next(10);
        newCols = kLineCols + next(kGridCols);
        const std::size_t cut = static_cast<std::size_t>(next(static_cast<int>(bytes.size()) + 1));
        s.terminal.feed(bytes.substr(0, cut));
        s.terminal.resize(newRows, newCols);
        s.terminal.feed(bytes.substr(cut));
        lateFrames = next(3);
        log += "resize " + std::to_string(newRows) + "x" + std::to_string(newCols) + " at byte " +
               std::to_string(cut) + " of " + std::to_string(bytes.size()) + ", told " +
               std::to_string(lateFrames) + " frames later\n";
      } else {
        s.terminal.feed(bytes);
        if (lateFrames > 0) {
          --lateFrames;
        } else if (lateFrames == 0) {
          s.renderer.setWindowSize(newRows, newCols, s.terminal.row());
          lateFrames = -1;
        }
      }
    }
    if (lateFrames >= 0) s.renderer.setWindowSize(newRows, newCols, s.terminal.row());
    s.terminal.feed(s.renderer.removeOverlay(s.grid));
    s.terminal.feed(s.renderer.update(s.grid));
    const std::vector<std::string> got = s.terminal.joined();
    if (got != written) {
      std::string diff;
      for (std::size_t i = 0; i < std::max(got.size(), written.size()); ++i) {
        const std::string a = i < got.size() ? got[i] : "-";
        const std::string b = i < written.size() ? written[i] : "-";
        if (a != b || diff.size() > 0) diff += a + " | " + b + "\n";
        if (diff.size() > 600) break;
      }
      ADD_FAILURE() << log << "\n" << diff;
    }
  }
}

// The progress line drawn for a window that has become narrower since: it
// is cut at the window's edge, not wrapped onto a new row that would push a
// line into the history before its time.
TEST(TerminalRenderer, TheProgressLineNeverWrapsOnANarrowerWindow) {
  Scene s(kRows, kCols, 0);
  s.grid.render(lines(1, 6));
  s.frame();
  const std::vector<std::string> before = s.terminal.history();
  s.terminal.resize(kRows, 8);  // the renderer does not know yet
  s.terminal.feed(s.renderer.drawOverlay("busy 42%, 1:12 left", s.grid));
  EXPECT_EQ(s.terminal.history(), before);
  // Cut at the edge: the last column holds the last character written there.
  EXPECT_EQ(s.terminal.screen().back().substr(0, 7), "busy 42");
  EXPECT_EQ(s.terminal.screen().back().size(), 8U);
  s.renderer.setWindowSize(kRows, 8, s.terminal.row());
  s.terminal.feed(s.renderer.removeOverlay(s.grid));
  s.frame();
  EXPECT_EQ(s.terminal.joined(), concat({""}, lineTexts(1, 6)));
}

TEST(TerminalRenderer, InvalidateDrawsTheWholeScreenAgain) {
  Scene s(kRows, kCols, 0);
  s.grid.render(lines(1, 3));
  s.frame();
  for (int r = 0; r < kRows; ++r) s.terminal.setRow(r, "$ fg");  // the shell wrote meanwhile
  s.renderer.invalidate();
  s.frame();
  EXPECT_EQ(s.terminal.screen(), (std::vector<std::string>{"", "line 1", "line 2", "line 3", ""}));
  EXPECT_TRUE(s.terminal.history().empty());
}

struct OverlayCase {
  const char* name;
  int winRows;  // 0: the grid's size
  int winCols;
  std::function<void(Scene&)> before;  // output drawn before the line
  std::function<void(Scene&)> after;   // output drawn once it is gone
};

// The progress line covers the window's bottom row and nothing else, and
// once taken away the terminal, its history and its cursor are as if it had
// never been there.
TEST(TerminalRenderer, TheOverlayLeavesTheTerminalAsWithoutIt) {
  const auto out = [](int first, int last) {
    return [=](Scene& s) {
      s.grid.render(lines(first, last));
      s.frame();
    };
  };
  const auto coloured = [](Scene& s) {
    s.grid.render(lines(1, 4));
    s.grid.setCell(4, 2, Cell{'#', kBoxColour});
    s.frame();
  };
  const OverlayCase cases[] = {
      {"over the last line written", 0, 0, out(1, 4), nullptr},
      {"over a blank bottom row, then output", 0, 0, out(1, 2), out(3, 9)},
      {"over a row with colours", 0, 0, coloured, out(5, 5)},
      {"longer than the row", 0, 0, out(1, 20), out(21, 22)},
      {"in a window smaller than the grid", 3, 8, out(1, 9), out(10, 11)},
      {"in a window larger than the grid", 8, 20, out(1, 3), out(4, 9)},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene with(kRows, kCols, 0);
    Scene without(kRows, kCols, 0);
    for (Scene* s : {&with, &without}) {
      if (c.winRows > 0) s->resize(c.winRows, c.winCols);
      c.before(*s);
    }
    const int bottom = c.winRows > 0 ? c.winRows - 1 : kRows - 1;
    const std::vector<std::string> history = with.terminal.history();
    with.terminal.feed(with.renderer.drawOverlay("Divergence: 5 of 10 pairs", with.grid));
    ASSERT_TRUE(with.renderer.overlayShown());
    std::vector<std::string> covered = without.terminal.screen();
    covered[bottom] = std::string("Divergence: 5 of 10 pairs").substr(0, c.winCols > 0 ? c.winCols : kCols);
    while (!covered[bottom].empty() && covered[bottom].back() == ' ') covered[bottom].pop_back();
    EXPECT_EQ(with.terminal.screen(), covered);
    EXPECT_EQ(with.terminal.history(), history);
    EXPECT_EQ(with.terminal.row(), without.terminal.row());
    EXPECT_EQ(with.terminal.col(), without.terminal.col());

    with.terminal.feed(with.renderer.removeOverlay(with.grid));
    EXPECT_FALSE(with.renderer.overlayShown());
    EXPECT_EQ(with.renderer.removeOverlay(with.grid), "");
    if (c.after) {
      c.after(with);
      c.after(without);
    }
    EXPECT_EQ(with.terminal.screen(), without.terminal.screen());
    EXPECT_EQ(with.terminal.history(), without.terminal.history());
    EXPECT_EQ(with.terminal.row(), without.terminal.row());
    EXPECT_EQ(with.terminal.col(), without.terminal.col());
  }
}

struct UpdateCase {
  const char* name;
  std::function<void(Scene&)> before;  // drawn by a first update
  std::function<void(Scene&)> change;
  std::string bytes;  // what the next update sends
};

void box(ScreenGrid& g, int top, int left, int bottom, int right) {
  g.setFocus(GridRect{top, left, bottom, right});
  g.setCursorVisible(false);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) g.setCell(r, c, Cell{'#', kBoxColour});
  }
}

// The bytes of one update after a first one, on a 3 x 10 grid with the
// cursor at the top-left: only what changed, the cursor put back, nothing
// sent twice; rows counted from the cursor's line, down by line feeds.
TEST(TerminalRenderer, AnUpdateSendsWhatChangedSinceTheLast) {
  const auto none = [](Scene&) {};
  const auto text = [](const char* bytes) { return [bytes](Scene& s) { s.grid.render(bytes); }; };
  const UpdateCase cases[] = {
      {"nothing changed", none, none, ""},
      {"text at the cursor needs no movement", none, text("abc"), "abc"},
      {"a changed cell, then the cursor back", none,
       [](Scene& s) { s.grid.setCell(1, 4, Cell{'x', kStandardColour}); },
       "\r\n\x1b[5Gx\x1b[1A\r"},
      {"a gap of six shown cells is written again", text("abcdefghi"),
       [](Scene& s) {
         s.grid.setCell(0, 0, Cell{'A', kStandardColour});
         s.grid.setCell(0, 7, Cell{'H', kStandardColour});
       },
       "\rAbcdefgH\x1b[10G"},
      {"a gap of seven is moved over", text("abcdefghi"),
       [](Scene& s) {
         s.grid.setCell(0, 0, Cell{'A', kStandardColour});
         s.grid.setCell(0, 8, Cell{'I', kStandardColour});
       },
       "\rA\x1b[9GI"},
      {"a gap in another colour is moved over",
       [](Scene& s) {
         s.grid.render("abcdefgh");
         s.grid.setCell(0, 2, Cell{'C', kBoxColour});
       },
       [](Scene& s) {
         s.grid.setCell(0, 0, Cell{'A', kStandardColour});
         s.grid.setCell(0, 4, Cell{'E', kStandardColour});
       },
       "\rA\x1b[5GE\x1b[9G"},
      {"cells the program never wrote are moved over, not blanked", none,
       [](Scene& s) { s.grid.setCell(0, 3, Cell{'b', kStandardColour}); },
       "\x1b[4Gb\r"},
      {"after the last column a movement, never the terminal's wrap", none,
       [](Scene& s) {
         s.grid.setCell(0, 9, Cell{'z', kStandardColour});
         s.grid.setCell(1, 0, Cell{'y', kStandardColour});
       },
       "\x1b[10Gz\r\ny\x1b[1A\r"},
      {"the cursor moves alone", none, [](Scene& s) { s.grid.setCursor(2, 5); }, "\r\n\r\n\x1b[6G"},
      {"the cursor hidden", none, [](Scene& s) { s.grid.setCursorVisible(false); },
       "\x1b[?25l"},
      {"the cursor shown again", [](Scene& s) { s.grid.setCursorVisible(false); },
       [](Scene& s) { s.grid.setCursorVisible(true); }, "\x1b[?25h"},
      {"the bell", none, text("\a"), "\a"},
      {"the dialog's box in its colours, the cursor hidden", none,
       [](Scene& s) {
         box(s.grid, 1, 2, 2, 4);
         s.grid.setCell(2, 3, Cell{'O', kChoiceColour});
       },
       "\r\n\x1b[3G\x1b[0;97;41m###\x1b[0m\r\n\x1b[3G\x1b[0;97;41m#\x1b[0;97;44mO\x1b[0;97;41m#\x1b[0m"
       "\x1b[2A\r\x1b[?25l"},
      {"the box taken away gives the text under it back",
       [](Scene& s) {
         s.grid.render("\r\nabcdef");
         s.grid.setCell(1, 2, Cell{'#', kBoxColour});
         s.grid.setCell(1, 3, Cell{'#', kBoxColour});
       },
       [](Scene& s) {
         s.grid.setCell(1, 2, Cell{'c', kStandardColour});
         s.grid.setCell(1, 3, Cell{'d', kStandardColour});
       },
       "\x1b[3Gcd\x1b[7G"},
      {"new lines below the cursor are reached by line feeds, as a plain program writes them",
       none, text("a\r\nb\r\nc\r\nd"), "a\r\nb\r\nc\r\nd"},
      {"rows beyond the screen are written as lines", none,
       text("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"},
      {"a resize to the grid's size draws again only the rows not known", text("ab"),
       [](Scene& s) { s.resize(3, 10); },
       "\r\r\n\x1b[2K\r\n\x1b[2K\x1b[2A\x1b[3G"},
      {"a smaller window shows the dialog's box rather than the cursor",
       text("\r\n\r\nabcdefgh"),
       [](Scene& s) {
         s.resize(2, 5);
         box(s.grid, 0, 1, 1, 3);
       },
       "\r\x1b[1A\x1b[2K \x1b[0;97;41m###\x1b[0m\r\n\x1b[2K \x1b[0;97;41m###\x1b[0m\x1b[?25l"},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(3, 10, 0);
    s.renderer = TerminalRenderer(3, 10, false, true);
    c.before(s);
    s.frame();
    c.change(s);
    EXPECT_EQ(s.frame(), c.bytes);
    EXPECT_EQ(s.frame(), "");
    EXPECT_EQ(s.terminal.screen(),
              clipped(s.grid, s.renderer.viewTop(), s.renderer.viewLeft(),
                      s.renderer.windowRows(), s.renderer.windowCols()));
  }
}

TEST(TerminalRenderer, WithoutColoursTheBoxIsReversedAndTheChoiceBold) {
  ScreenGrid grid(3, 10);
  grid.setCell(1, 1, Cell{'B', kBoxColour});
  grid.setCell(1, 2, Cell{'C', kChoiceColour});
  grid.setCell(1, 3, Cell{'S', kStandardColour});
  TerminalRenderer mono(3, 10, false, false);
  EXPECT_EQ(mono.update(grid), "\x1b[2;2H\x1b[0;7mB\x1b[0;1mC\x1b[0mS\x1b[1A\r");
  grid.setCell(1, 1, Cell{'B', kBoxColour});
  grid.setCell(1, 2, Cell{'C', kChoiceColour});
  grid.setCell(1, 3, Cell{'S', kStandardColour});
  TerminalRenderer colour(3, 10, false, true);
  EXPECT_EQ(colour.update(grid), "\x1b[2;2H\x1b[0;97;41mB\x1b[0;97;44mC\x1b[0mS\x1b[1A\r");
}

}  // namespace
}  // namespace zephranol
