// ConsoleBackend: what the Console needs from the outside world. The Console
// keeps the screen model and the keyboard logic; a backend only moves bytes:
// it shows the model (a terminal), or writes the byte stream of console
// output (a pipe or file), or records both (tests).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen_grid.h"

namespace zephranol {

enum class InputStatus {
  Data,        // bytes were appended
  Timeout,     // nothing arrived in time (or a signal interrupted the wait)
  EndOfInput,  // no byte will ever come
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Grid size and the cursor position when the program started.
  virtual int rows() const = 0;
  virtual int cols() const = 0;
  virtual int startRow() const = 0;
  virtual int startCol() const = 0;

  // True when the output is a byte stream rather than a screen: the error
  // dialog then uses its line form.
  virtual bool streamOutput() const = 0;
  // True when key input is UTF-8 text (a terminal) rather than single bytes.
  virtual bool utf8Keys() const = 0;

  // The bytes of console output, in the form a transcript records them.
  virtual void writeStream(std::string_view bytes) = 0;
  // Brings the display up to date with the grid.
  virtual void present(ScreenGrid& grid) = 0;
  // Writes text to the standard error stream (the display is up to date),
  // then takes the screen as the text left it.
  virtual void writeError(std::string_view text, ScreenGrid& grid) = 0;

  // Appends the input bytes that arrive within timeoutMs (negative: wait
  // without limit, zero: only what is there), at most maxBytes of them.
  virtual InputStatus readInput(std::string& out, int timeoutMs, std::size_t maxBytes) = 0;
  // True when the keys come from a pipe or a file rather than from a
  // keyboard: they can wait there, so the console reads no more of them than
  // its type-ahead has room for, and none is lost.
  virtual bool keysWaitForRoom() const { return false; }
  virtual void setMouseReporting(bool on) = 0;

  // Gives the console back as it was found: mode, colours, cursor shown,
  // mouse reporting off; on a terminal whose cursor is not at column 0, a
  // line break. Safe to call more than once.
  virtual void restore() = 0;

  // The progress line over the bottom row, outside the grid (a screen only):
  // true when it was drawn. hideOverlay draws the row as the grid has it.
  virtual bool showOverlay(std::string_view, ScreenGrid&) { return false; }
  virtual void hideOverlay(ScreenGrid&) {}

  // The columns the window has now (the grid keeps the size of the start).
  virtual int windowCols() const { return cols(); }

  // True when the keyboard is a terminal, so that Ctrl+Z suspends the
  // program rather than being a key.
  virtual bool jobControl() const { return false; }
  // True once for each stop asked for from outside (SIGTSTP).
  virtual bool takeSuspendRequest() { return false; }
  // Gives the terminal back showing view (the screen without what is drawn
  // over it), stops the program's job until it is continued, then takes the
  // terminal again and shows grid afresh. view may be grid itself.
  virtual void suspend(ScreenGrid& /*view*/, ScreenGrid& /*grid*/) {}
  // What the screen is to show when a signal ends the program at once:
  // view, the screen without what is drawn over it; nullptr when the screen
  // as it is shown will do.
  virtual void setStopView(const ScreenGrid* /*view*/) {}
  // Acts on what signals asked for since the last look (continue, a new
  // window size), drawing grid again where needed: true when it drew.
  // Called at every key wait and keyboard poll.
  virtual bool serviceSignals(ScreenGrid&) { return false; }
};

}  // namespace zephranol
