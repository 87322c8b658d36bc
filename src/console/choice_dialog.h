// choiceDialog: the error dialog. A framed box in the middle of the screen
// with the message and a row of choices; or, on a byte-stream console or a
// grid too small for a box, a line with the choices in parentheses.
//
// The box geometry is computed apart from the drawing (layoutChoiceDialog),
// so that it can be checked without a console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "core/error_channel.h"

namespace zephranol {

// The message broken into display lines: ";" and line breaks end a line;
// lines longer than preferred break at their last space at or before that
// position, lines longer than maxWidth at their first space beyond preferred
// or else before the character that made them too long.
std::vector<std::string> dialogLines(std::string_view message, int preferred, int maxWidth);

struct DialogLayout {
  bool lineForm = false;
  std::vector<std::string> lines;    // every display line
  std::vector<std::string> choices;  // empty ones dropped; "Ok" when none
  int width = 0;         // W: the inner width
  int choicesWidth = 0;
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  std::vector<int> choiceColumns;  // where each choice's leading space is
};

DialogLayout layoutChoiceDialog(std::string_view message, std::vector<std::string> choices,
                                int rows, int cols);

// Shows the dialog and returns the chosen choice (from 1), or 0 for Esc.
// When the end of the run is requested during the wait, the current choice
// (the first in the line form); at the end of input, the choice "Quit" (the
// first when there is none). With an answerKey other than key::kNone, the
// dialog is shown and that key taken as the first key pressed, before
// anything typed ahead.
int choiceDialog(Console& console, ErrorChannel& errors, std::string_view message,
                 std::vector<std::string> choices, int answerKey = key::kNone);

}  // namespace zephranol
