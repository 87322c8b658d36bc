// Console: the program's screen and keyboard. Line and text output rendered
// on the screen model (and copied to the transcript), clearing, the pause,
// the keyboard reader with its type-ahead buffer and cancel keys, and the
// standard error stream. What the screen model is shown on is the backend's
// business (a terminal, a byte stream, or nothing in tests).
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "console/key_codes.h"
#include "console/progress_line.h"
#include "console/screen_grid.h"
#include "console/transcript.h"
#include "console/type_ahead.h"
#include "core/error_channel.h"

namespace zephranol {

// Whether a wait for a key also takes mouse presses (a dialog's buttons are
// clicked), turning the terminal's mouse reporting on while it waits.
enum class MouseKeys { Ignored, Taken };

class Console {
 public:
  Console(ConsoleBackend& backend, ErrorChannel& errors, Transcript& transcript);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // A line break (CR LF), then text: on the screen while output is on, and
  // to the transcript.
  void printLine(std::string_view text);
  // The same without the line break.
  void print(std::string_view text);
  // Every cell a space in the current colour, cursor at row 0, column 0.
  void clear();
  // "Press any key to continue..." on a new line, one key, its echo when
  // printable.
  void pause();
  // The pause passed as by Enter, without waiting: the text alone.
  void passPause();

  // Waits for a key and returns its code. A cancel key ends the run and
  // gives 0, as does a wait once the end of the run is requested. The end of
  // input ends the run with the cancel report and exit status 1, and gives 0.
  int readKey(MouseKeys mouse = MouseKeys::Ignored);
  // The wait beneath readKey: the same, but the end of input is returned as
  // key::kEndOfInput for the caller to act on.
  KeyEvent waitKey(MouseKeys mouse);
  // Moves keys that have arrived into the type-ahead buffer and acts on
  // cancel keys, without waiting; the end of input is ignored here.
  void pollKeyboard();

  // Writes text to standard error, the screen being up to date first. While
  // a region is saved (a dialog is shown) the text is held back, and written
  // once the last saved region is back, so that it lands below the output.
  void printError(std::string_view text);

  // Saves the cells of a region and the cursor before something is drawn
  // over them (the error dialog's box); the region is kept in view.
  void saveRegion(GridRect region);
  // Puts the latest saved region's cells and the cursor back, then writes
  // the reports held back meanwhile.
  void restoreRegion();

  void setOutputEnabled(bool on) { outputEnabled_ = on; }
  bool outputEnabled() const { return outputEnabled_; }

  // Ends the run for a cancel key (exit status 0), a key that can never
  // come (1) or a signal from outside (128 + its number): the cancel report
  // on standard error, the end requested.
  void cancelRun(int exitStatus);

  // The progress of a long phase: once the phase has written nothing to the
  // screen for a while, a keyboard poll draws the progress line over the
  // bottom row (where the backend can). The line is never in the grid: it is
  // taken away before anything else reaches the screen, and at the end.
  void beginProgress(std::string phase, std::string unit, long long total);
  void setProgress(long long done) { progress_.setDone(done); }
  void endProgress();

  // Brings the display up to date with the grid.
  void present();
  // Gives the console back (terminal mode, colours, cursor), any saved
  // region put back first.
  void restore();

  ScreenGrid& grid() { return grid_; }
  const ScreenGrid& grid() const { return grid_; }
  // The output is a byte stream: the error dialog uses its line form.
  bool streamOutput() const { return backend_.streamOutput(); }
  void setMouseReporting(bool on) { backend_.setMouseReporting(on); }

 private:
  enum class Decode { Key, NeedMore, Empty };
  Decode decodePending(bool final, KeyEvent& event);
  // The most bytes the next read may take: any number from a keyboard; from
  // a pipe or file no more than the keys the type-ahead still has room for
  // (a byte is at most one key), counting those read and not yet decoded.
  std::size_t inputRoom() const;
  // Keys that are requests to the console rather than input (Ctrl+Z on a
  // terminal, a cursor-position report): acted on here; true when taken.
  bool takeConsoleKey(const KeyEvent& e);
  // Signals' requests: a stop, then what the backend acts on itself.
  void serviceSignals();
  // Stops the program until it is continued: the progress line and the
  // dialogs taken away first, everything drawn again after.
  void suspend();
  // The screen without the dialogs drawn over it.
  ScreenGrid viewBeneathDialogs() const;
  // Tells the backend what a signal that ends the program at once should
  // leave on the screen, whenever a dialog or the progress line covers it.
  void updateStopView();
  void presentIfDue();
  void showProgressIfDue();
  void hideProgress();

  struct SavedRegion {
    GridRect rect;
    std::vector<Cell> cells;
    int cursorRow;
    int cursorCol;
    bool cursorVisible;
    GridRect focus;
    int usedRows;
  };

  ConsoleBackend& backend_;
  ErrorChannel& errors_;
  Transcript& transcript_;
  ScreenGrid grid_;
  TypeAhead typeAhead_;
  std::string pendingInput_;  // bytes not yet decoded into keys
  std::chrono::steady_clock::time_point pendingSince_{};
  bool inputEnded_ = false;
  bool outputEnabled_ = true;
  int outputCalls_ = 0;
  std::chrono::steady_clock::time_point lastPresent_{};
  std::vector<SavedRegion> savedRegions_;
  std::string heldReports_;
  ProgressLine progress_;
  bool progressShown_ = false;
  bool stopViewSet_ = false;
  bool wroteSinceProgressCheck_ = false;
};

}  // namespace zephranol
