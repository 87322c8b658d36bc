// The error dialog: layout, drawing on the screen model, choosing by key or
// mouse, and the line form.
#include "console/choice_dialog.h"

#include <algorithm>

#include "console/key_codes.h"

namespace zephranol {

namespace {

// Shows a message with its choices and waits until one is chosen. choiceDialog has the layout
// computed first, then passes it to boxDialog, which draws on the grid, or to lineDialog, which
// prints text. Both take their keys through dialogKey and return a choice counted from 1, with 0
// kept for Esc. The layout drops empty choices and holds at least one, and the letter lookup and
// the moving highlight rely on that.
constexpr int kMinBoxSize = 4;   // a grid of 4 rows or columns or fewer gets the line form
constexpr int kFrameMargin = 4;  // frame and padding around the inner width
constexpr int kChoicePadding = 4;
constexpr int kSingleLineGrowth = 4;

constexpr std::uint8_t kTopLeft = 0xDA;
constexpr std::uint8_t kHorizontal = 0xC4;
constexpr std::uint8_t kTopRight = 0xBF;
constexpr std::uint8_t kVertical = 0xB3;
constexpr std::uint8_t kBottomRight = 0xD9;
constexpr std::uint8_t kBottomLeft = 0xC0;

int upperKey(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

// Compares first letters without regard to ASCII case; of choices that share one, the earliest
// wins, and 0 means no match. No choice may be empty, as its first character is read unchecked.
int choiceByLetter(const std::vector<std::string>& choices, int code) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const auto first = static_cast<unsigned char>(choices[i][0]);
    if (upperKey(first) == upperKey(code)) return static_cast<int>(i) + 1;
  }
  return 0;
}

int quitChoice(const std::vector<std::string>& choices) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == "Quit") return static_cast<int>(i) + 1;
  }
  return 1;
}

// Collects a message one character at a time and cuts the line as soon as it grows too long.
// Positions count from 0 within line, and -1 means no such space. With preferred 5 and maxWidth 8,
// "abc de" is 6 long at the "e", so "abc" is cut off at position 3 and "de" begins the next line.
struct Breaker {
  int preferred;
  int maxWidth;
  std::vector<std::string> lines;
  std::string line;
  int lastSpace = -1;    // last space at a position not beyond preferred
  int firstBeyond = -1;  // first space beyond preferred, not beyond maxWidth

  void rescan() {
    lastSpace = firstBeyond = -1;
    for (int i = 0; i < static_cast<int>(line.size()); ++i) {
      if (line[i] != ' ') continue;
      if (i <= preferred) {
        lastSpace = i;
      } else if (i <= maxWidth && firstBeyond < 0) {
        firstBeyond = i;
      }
    }
  }
  void breakAt(int at, bool dropSpace) {
    lines.push_back(line.substr(0, at));
    line.erase(0, at + (dropSpace ? 1 : 0));
    // The rest has moved to the front, so the remembered positions no longer fit it.
    rescan();
  }
  void add(char c) {
    line += c;
    const int pos = static_cast<int>(line.size()) - 1;
    if (c == ' ') {
      if (pos <= preferred) {
        lastSpace = pos;
      } else if (pos <= maxWidth && firstBeyond < 0) {
        firstBeyond = pos;
      }
    }
    const int length = pos + 1;
    // A space right at preferred breaks at once: with preferred 5, "hello " gives the full line
    // "hello".
    if (length > preferred && lastSpace >= 0) {
      breakAt(lastSpace, true);
    } else if (length > maxWidth) {
      // The line has no space up to preferred. With preferred 5 and maxWidth 8, "abcdefg h" is cut
      // at the space at 7, while "abcdefghi" becomes "abcdefgh" and "i".
      if (firstBeyond >= 0) {
        breakAt(firstBeyond, true);
      } else {
        breakAt(length - 1, false);
      }
    }
  }
  void endLine() {
    // Pushed even when empty, so two separators in a row give a blank line.
    lines.push_back(line);
    line.clear();
    rescan();
  }
};

void drawChoices(ScreenGrid& grid, const DialogLayout& l, int current) {
  const int row = l.bottom - 1;
  for (std::size_t i = 0; i < l.choices.size(); ++i) {
    const std::uint8_t attr =
        static_cast<int>(i) + 1 == current ? kChoiceColour : kBoxColour;
    const std::string text = " " + l.choices[i] + " ";
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int col = l.choiceColumns[i] + static_cast<int>(k);
      // Choices too wide for the box are cut off here, which keeps the frame whole.
      if (col > l.left && col < l.right) {
        grid.setCell(row, col, Cell{static_cast<std::uint8_t>(text[k]), attr});
      }
    }
  }
}

void drawBox(ScreenGrid& grid, const DialogLayout& l) {
  for (int r = l.top; r <= l.bottom; ++r) {
    for (int c = l.left; c <= l.right; ++c) {
      std::uint8_t b = ' ';
      const bool topEdge = r == l.top;
      const bool bottomEdge = r == l.bottom;
      const bool leftEdge = c == l.left;
      const bool rightEdge = c == l.right;
      if (topEdge) {
        b = leftEdge ? kTopLeft : rightEdge ? kTopRight : kHorizontal;
      } else if (bottomEdge) {
        b = leftEdge ? kBottomLeft : rightEdge ? kBottomRight : kHorizontal;
      } else if (leftEdge || rightEdge) {
        b = kVertical;
      }
      grid.setCell(r, c, Cell{b, kBoxColour});
    }
  }
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const int row = l.top + 1 + static_cast<int>(i);
    // Row bottom - 1 belongs to the choices, and message lines that would reach it are not shown.
    // With 25 rows and 30 lines the box spans rows 0 to 24, rows 1 to 22 take the first 22 lines
    // and row 23 the choices.
    if (row >= l.bottom - 1) break;
    const std::string text = l.lines[i].substr(0, static_cast<std::size_t>(l.width));
    const int col = l.left + 2 + (l.width + 1 - static_cast<int>(text.size())) / 2;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int c = col + static_cast<int>(k);
      if (c > l.left && c < l.right) {
        grid.setCell(row, c, Cell{static_cast<std::uint8_t>(text[k]), kBoxColour});
      }
    }
  }
}

// The next key of a dialog: the answer given for it, once, the dialog being
// on the display first as a wait would put it there; else a key waited for.
KeyEvent dialogKey(Console& console, MouseKeys mouse, int& answerKey) {
  if (answerKey == key::kNone) return console.waitKey(mouse);
  const KeyEvent e{answerKey};
  // Clears the calling dialog's own variable through the reference, so a given key that chooses
  // nothing is not taken again and the next turn waits for a real one.
  answerKey = key::kNone;
  console.present();
  return e;
}

int boxDialog(Console& console, ErrorChannel& errors, const DialogLayout& l,
              int answerKey) {
  ScreenGrid& grid = console.grid();
  // What the box covers, and the cursor, come back when it goes.
  console.saveRegion(GridRect{l.top, l.left, l.bottom, l.right});
  // Hidden only after saveRegion, which has recorded whether the cursor was visible, so that
  // restoreRegion can bring that state back.
  grid.setCursorVisible(false);

  drawBox(grid, l);
  const int count = static_cast<int>(l.choices.size());
  int current = 1;
  // -1 stands for undecided, since 0 is already the result of Esc.
  int chosen = -1;
  while (chosen < 0) {
    drawChoices(grid, l, current);
    const KeyEvent e = dialogKey(console, MouseKeys::Taken, answerKey);
    switch (e.code) {
      case key::kEndOfInput:
        chosen = quitChoice(l.choices);
        break;
      case key::kEnter:
      case ' ':
        chosen = current;
        break;
      case key::kRight:
      case key::kTab:
        current = current == count ? 1 : current + 1;
        break;
      case key::kLeft:
      case key::kShiftTab:
        current = current == 1 ? count : current - 1;
        break;
      case key::kEscape:
        chosen = 0;
        break;
      case key::kMousePress:
        if (e.row == l.bottom - 1) {
          for (int i = 0; i < count; ++i) {
            // choiceColumns holds the leading space, so only the text can be clicked: "Retry" with
            // column 32 answers to columns 33 to 37.
            const int first = l.choiceColumns[i] + 1;
            const int last = first + static_cast<int>(l.choices[i].size()) - 1;
            if (e.col >= first && e.col <= last) chosen = i + 1;
          }
        }
        break;
      case key::kNone:
        if (errors.endRequested()) chosen = current;
        break;
      default:
        if (key::isPrintable(e.code)) {
          if (int byLetter = choiceByLetter(l.choices, e.code)) chosen = byLetter;
        }
        break;
    }
  }

  // Also writes the error reports that were held back while the box was up.
  console.restoreRegion();
  return chosen;
}

int lineDialog(Console& console, ErrorChannel& errors, const DialogLayout& l,
               int answerKey) {
  std::string text;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += l.lines[i];
  }
  text += " (";
  for (std::size_t i = 0; i < l.choices.size(); ++i) {
    if (i > 0) text += ", ";
    text += l.choices[i];
  }
  text += ") ";
  console.print(text);
  for (;;) {
    const KeyEvent e = dialogKey(console, MouseKeys::Ignored, answerKey);
    if (e.code == key::kEndOfInput) return quitChoice(l.choices);
    if (e.code == key::kNone && errors.endRequested()) return 1;
    if (e.code == key::kEscape) return 0;
    // Enter has no default choice here, unlike in the box; a key that matches no first letter is
    // passed over without an echo.
    if (key::isPrintable(e.code)) {
      if (int chosen = choiceByLetter(l.choices, e.code)) {
        console.print(std::string(1, static_cast<char>(e.code)));
        return chosen;
      }
    }
  }
}

// The message's own lines, unbroken: the line form's display text.
std::vector<std::string> messageLines(std::string_view message) {
  // Starting with one line keeps back() valid and gives an empty message one empty line.
  std::vector<std::string> lines(1);
  for (char c : message) {
    if (c == '\n' || c == ';') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> dialogLines(std::string_view message, int preferred, int maxWidth) {
  Breaker b{preferred, maxWidth, {}, {}};
  for (char c : message) {
    if (c == '\n' || c == ';') {
      b.endLine();
    } else {
      b.add(c);
    }
  }
  // A separator at the very end adds no blank line, but an empty message still gives one line.
  if (!b.line.empty() || b.lines.empty()) b.endLine();
  return b.lines;
}

DialogLayout layoutChoiceDialog(std::string_view message, std::vector<std::string> choices,
                                int rows, int cols) {
  DialogLayout l;
  for (auto& c : choices) {
    if (!c.empty()) l.choices.push_back(std::move(c));
  }
  if (l.choices.empty()) l.choices.push_back("Ok");
  if (rows <= kMinBoxSize || cols <= kMinBoxSize) {
    l.lineForm = true;
    l.lines = messageLines(message);
    return l;
  }
  const int maxWidth = cols - kFrameMargin;
  // With 80 columns, maxWidth is 76 and preferred 57. At 5 columns the quotient is 0, hence the
  // lower bound of 1.
  const int preferred = std::max(1, (3 * (cols - kFrameMargin)) / 4);
  l.lines = dialogLines(message, preferred, maxWidth);
  int width = 0;
  for (const auto& line : l.lines) width = std::max(width, static_cast<int>(line.size()));
  // A lone line gets some air, but never beyond preferred: with preferred 57, width 20 becomes 24
  // and width 55 becomes 57.
  if (l.lines.size() == 1 && width < preferred) {
    width += std::min(kSingleLineGrowth, preferred - width);
  }
  int choicesWidth = 0;
  for (const auto& c : l.choices) choicesWidth += static_cast<int>(c.size()) + kChoicePadding;
  l.choicesWidth = std::min(choicesWidth, maxWidth);
  l.width = std::max(width, l.choicesWidth);
  const int lines = std::min(static_cast<int>(l.lines.size()), rows - kFrameMargin);
  // The box is the message lines plus 4 rows: two edges, a blank row and the choices. One line of
  // width 24 on a grid of 25 by 80 gives top 10, bottom 14, left 26 and right 53.
  l.top = (rows - kFrameMargin - lines) / 2;
  l.left = (cols - kFrameMargin - l.width) / 2;
  l.bottom = l.top + lines + 3;
  l.right = l.left + l.width + 3;
  // Each choice takes its length plus 4 columns but is drawn with only 2 spaces, so the 3 is
  // frame, padding and one column of the spare two. With left 26 and width 24, "Retry" and "Quit"
  // take 17 columns and start at 32 and 41.
  int column = l.left + (l.width - l.choicesWidth) / 2 + 3;
  for (const auto& c : l.choices) {
    l.choiceColumns.push_back(column);
    column += static_cast<int>(c.size()) + kChoicePadding;
  }
  return l;
}

int choiceDialog(Console& console, ErrorChannel& errors, std::string_view message,
                 std::vector<std::string> choices, int answerKey) {
  const ScreenGrid& grid = console.grid();
  DialogLayout l = layoutChoiceDialog(message, std::move(choices), grid.rows(), grid.cols());
  if (l.lineForm || console.streamOutput()) {
    // On a stream the grid may be large enough for a box, and the layout then holds broken lines;
    // they are replaced by the message's own.
    l.lineForm = true;
    l.lines = messageLines(message);
    return lineDialog(console, errors, l, answerKey);
  }
  return boxDialog(console, errors, l, answerKey);
}

}  // namespace zephranol
