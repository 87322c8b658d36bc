// The console service: output to the screen model and the transcript, the
// keyboard reader, and the bounded-rate refresh of the display.
#include "console/console.h"

#include <algorithm>
#include <limits>

#include "console/break_signal.h"
#include "console/key_decoder.h"
#include "console/run_reports.h"

namespace zephranol {

namespace {

// A lone ESC is told apart from the start of a sequence by this wait.
constexpr auto kEscapeWait = std::chrono::milliseconds(30);
constexpr int kEscapeWaitMs = 30;
// A waiting reader looks at the break flag at least this often.
constexpr int kWaitSliceMs = 100;
// During long output the display is refreshed at most this often, and the
// clock is looked at only every so many output calls.
constexpr auto kRefreshInterval = std::chrono::milliseconds(50);
constexpr int kRefreshCheckStride = 64;
constexpr std::string_view kLineBreak = "\r\n";
// Rows that leave the screen are kept for the terminal's history until the
// next refresh; past this many the refresh comes at once, which bounds the
// memory they take and the size of one write.
constexpr int kMaxKeptRows = 2048;
constexpr std::string_view kPausePrompt = "Press any key to continue...";
constexpr std::size_t kAnyAmount = std::numeric_limits<std::size_t>::max();

}  // namespace

Console::Console(ConsoleBackend& backend, ErrorChannel& errors, Transcript& transcript)
    : backend_(backend),
      errors_(errors),
      transcript_(transcript),
      grid_(backend.rows(), backend.cols()) {
  grid_.setCursor(backend.startRow(), backend.startCol());
  // The rows above the start are the shell's, and so is the start row when
  // the cursor stood after text.
  grid_.setUsedRows(backend.startRow() + (backend.startCol() > 0 ? 1 : 0));
  grid_.setKeepLeavingRows(!backend.streamOutput());
  grid_.takeChanges();
}

void Console::print(std::string_view text) {
  if (text.empty()) return;
  if (outputEnabled_) {
    if (progressShown_) hideProgress();
    wroteSinceProgressCheck_ = true;
    grid_.render(text);
    backend_.writeStream(text);
    if (grid_.leftRows() >= kMaxKeptRows) present();
  }
  transcript_.write(text);
  if (++outputCalls_ >= kRefreshCheckStride) {
    outputCalls_ = 0;
    presentIfDue();
  }
}

void Console::printLine(std::string_view text) {
  print(kLineBreak);
  print(text);
}

void Console::clear() {
  if (progressShown_) hideProgress();
  wroteSinceProgressCheck_ = true;
  grid_.clear();
}

void Console::pause() {
  printLine(kPausePrompt);
  const int code = readKey(MouseKeys::Ignored);
  if (key::isPrintable(code)) print(std::string(1, static_cast<char>(code)));
}

void Console::passPause() { printLine(kPausePrompt); }

void Console::present() {
  // The grid's changes are drawn on the rows as the grid has them, so the
  // progress line goes first; without changes it stays.
  if (progressShown_ && grid_.changed()) hideProgress();
  backend_.present(grid_);
  lastPresent_ = std::chrono::steady_clock::now();
  updateStopView();
}

void Console::presentIfDue() {
  if (std::chrono::steady_clock::now() - lastPresent_ >= kRefreshInterval) present();
}

void Console::restore() {
  endProgress();
  while (!savedRegions_.empty()) restoreRegion();
  present();
  backend_.restore();
}

void Console::printError(std::string_view text) {
  if (progressShown_) hideProgress();
  if (!savedRegions_.empty()) {
    heldReports_ += text;
    return;
  }
  // A report starts at column 0: a narrow window whose view was moved to the
  // right (to show a dialog's box whole) goes back to column 0 first.
  const GridRect focus = grid_.focus();
  grid_.setFocus(GridRect{grid_.cursorRow(), 0, grid_.cursorRow(), 0});
  backend_.writeError(text, grid_);
  grid_.setFocus(focus);
  lastPresent_ = std::chrono::steady_clock::now();
}

void Console::saveRegion(GridRect region) {
  if (progressShown_) hideProgress();
  SavedRegion saved{region,         {},           grid_.cursorRow(), grid_.cursorCol(),
                    grid_.cursorVisible(), grid_.focus(), grid_.usedRows()};
  for (int r = region.top; r <= region.bottom; ++r) {
    for (int c = region.left; c <= region.right; ++c) {
      const bool inside = r >= 0 && r < grid_.rows() && c >= 0 && c < grid_.cols();
      saved.cells.push_back(inside ? grid_.cell(r, c) : Cell{});
    }
  }
  savedRegions_.push_back(std::move(saved));
  grid_.setFocus(region);
}

namespace {

template <typename Region>
void putBack(ScreenGrid& grid, const Region& saved) {
  std::size_t i = 0;
  for (int r = saved.rect.top; r <= saved.rect.bottom; ++r) {
    for (int c = saved.rect.left; c <= saved.rect.right; ++c, ++i) {
      if (r >= 0 && r < grid.rows() && c >= 0 && c < grid.cols()) {
        grid.setCell(r, c, saved.cells[i]);
      }
    }
  }
  grid.setCursor(saved.cursorRow, saved.cursorCol);
  grid.setCursorVisible(saved.cursorVisible);
  grid.setFocus(saved.focus);
  grid.setUsedRows(saved.usedRows);  // the box held no content of its own
}

}  // namespace

void Console::restoreRegion() {
  if (savedRegions_.empty()) return;
  const SavedRegion saved = std::move(savedRegions_.back());
  savedRegions_.pop_back();
  putBack(grid_, saved);
  if (savedRegions_.empty() && !heldReports_.empty()) {
    const std::string held = std::move(heldReports_);
    heldReports_.clear();
    printError(held);
  }
}

ScreenGrid Console::viewBeneathDialogs() const {
  ScreenGrid view = grid_;
  for (auto it = savedRegions_.rbegin(); it != savedRegions_.rend(); ++it) putBack(view, *it);
  return view;
}

void Console::updateStopView() {
  if (!progressShown_ && savedRegions_.empty()) {
    if (stopViewSet_) backend_.setStopView(nullptr);
    stopViewSet_ = false;
    return;
  }
  const ScreenGrid view = viewBeneathDialogs();
  backend_.setStopView(&view);
  stopViewSet_ = true;
}

void Console::suspend() {
  if (progressShown_) hideProgress();
  present();
  const auto stoppedAt = std::chrono::steady_clock::now();
  if (savedRegions_.empty()) {
    backend_.suspend(grid_, grid_);
  } else {
    ScreenGrid view = viewBeneathDialogs();
    backend_.suspend(view, grid_);
  }
  const auto now = std::chrono::steady_clock::now();
  progress_.stopped(now - stoppedAt);
  lastPresent_ = now;
  updateStopView();
}

void Console::serviceSignals() {
  if (backend_.takeSuspendRequest()) suspend();
  // The view a fatal signal leaves follows the window only when it changed:
  // a keyboard poll is too frequent to copy the screen each time.
  if (backend_.serviceSignals(grid_)) updateStopView();
}

void Console::cancelRun(int exitStatus) {
  if (errors_.endRequested()) return;
  printError(cancelReport(errors_.trace()));
  errors_.requestEnd(exitStatus);
}

bool Console::takeConsoleKey(const KeyEvent& e) {
  if (e.code == key::kCursorReport) return true;
  if (e.code == key::kSuspend && backend_.jobControl()) {
    suspend();
    return true;
  }
  return false;
}

Console::Decode Console::decodePending(bool final, KeyEvent& event) {
  if (pendingInput_.empty()) return Decode::Empty;
  const DecodedKey d = decodeKey(pendingInput_, final || inputEnded_, backend_.utf8Keys());
  if (d.status == DecodeStatus::NeedMore) return Decode::NeedMore;
  pendingInput_.erase(0, d.length);
  pendingSince_ = std::chrono::steady_clock::now();
  event = KeyEvent{d.code, d.mouseRow, d.mouseCol};
  return Decode::Key;
}

std::size_t Console::inputRoom() const {
  if (!backend_.keysWaitForRoom()) return kAnyAmount;
  const std::size_t room = typeAhead_.room();
  return room > pendingInput_.size() ? room - pendingInput_.size() : 0;
}

KeyEvent Console::waitKey(MouseKeys mouse) {
  const bool mouseToo = mouse == MouseKeys::Taken;
  if (progressShown_) hideProgress();
  present();
  backend_.setMouseReporting(mouseToo);
  KeyEvent result{key::kNone};
  bool sequenceTimedOut = false;
  for (;;) {
    serviceSignals();
    if (errors_.endRequested()) break;
    if (const int sig = takeBreakSignal()) {
      cancelRun(breakExitStatus(sig));
      break;
    }
    if (!typeAhead_.empty()) {
      const KeyEvent e = typeAhead_.pop();
      if (e.code == key::kMousePress && !mouseToo) continue;
      result = e;
      break;
    }
    KeyEvent e;
    const Decode d = decodePending(sequenceTimedOut, e);
    if (d == Decode::Key) {
      sequenceTimedOut = false;
      if (takeConsoleKey(e)) continue;
      if (key::isCancel(e.code)) {
        cancelRun(0);
        break;
      }
      if (e.code == key::kMousePress && !mouseToo) continue;
      result = e;
      break;
    }
    if (d == Decode::Empty && inputEnded_) {
      result.code = key::kEndOfInput;
      break;
    }
    const int wait = d == Decode::NeedMore ? kEscapeWaitMs : kWaitSliceMs;
    // The type-ahead is empty here: one more byte always has room.
    const InputStatus status =
        backend_.readInput(pendingInput_, wait, std::max<std::size_t>(1, inputRoom()));
    if (status == InputStatus::EndOfInput) inputEnded_ = true;
    if (status == InputStatus::Timeout && d == Decode::NeedMore) sequenceTimedOut = true;
  }
  if (mouseToo) backend_.setMouseReporting(false);
  return result;
}

int Console::readKey(MouseKeys mouse) {
  const KeyEvent e = waitKey(mouse);
  if (e.code == key::kEndOfInput) {
    cancelRun(1);
    return key::kNone;
  }
  return e.code;
}

void Console::pollKeyboard() {
  if (!inputEnded_) {
    const bool hadPending = !pendingInput_.empty();
    const std::size_t room = inputRoom();
    if (room > 0 && backend_.readInput(pendingInput_, 0, room) == InputStatus::EndOfInput) {
      inputEnded_ = true;
    }
    if (!hadPending) pendingSince_ = std::chrono::steady_clock::now();
  }
  // Piped keys stay undecoded while the type-ahead is full; typed ones that
  // find it full are lost. A sequence a pipe has not given whole yet was cut
  // by the room left, not by a pause in typing: it waits for its bytes.
  const bool keepKeys = backend_.keysWaitForRoom();
  const bool sequenceTimedOut =
      !keepKeys && std::chrono::steady_clock::now() - pendingSince_ >= kEscapeWait;
  KeyEvent e;
  while (!errors_.endRequested() && !(keepKeys && typeAhead_.full()) &&
         decodePending(sequenceTimedOut, e) == Decode::Key) {
    if (takeConsoleKey(e)) continue;
    if (key::isCancel(e.code)) {
      cancelRun(0);
      break;
    }
    typeAhead_.push(e);
  }
  if (const int sig = takeBreakSignal()) cancelRun(breakExitStatus(sig));
  serviceSignals();
  presentIfDue();
  showProgressIfDue();
}

void Console::beginProgress(std::string phase, std::string unit, long long total) {
  endProgress();
  progress_.begin(std::move(phase), std::move(unit), total, std::chrono::steady_clock::now());
  wroteSinceProgressCheck_ = false;
}

void Console::endProgress() {
  progress_.end();
  if (progressShown_) hideProgress();
}

void Console::showProgressIfDue() {
  if (!progress_.active() || errors_.endRequested()) return;
  const auto now = std::chrono::steady_clock::now();
  if (wroteSinceProgressCheck_) {
    wroteSinceProgressCheck_ = false;
    progress_.screenWritten(now);
  }
  // Up to the last column: the line is drawn with the terminal's wrap off.
  const int width = backend_.windowCols();
  const std::optional<std::string> text =
      progress_.due(now, static_cast<std::size_t>(width > 0 ? width : 0));
  if (!text) return;
  present();  // the rows beneath are up to date before the line covers one
  if (backend_.showOverlay(*text, grid_)) {
    progressShown_ = true;
    lastPresent_ = now;
    updateStopView();
  }
}

// The bottom row as the grid has it again.
void Console::hideProgress() {
  progressShown_ = false;
  backend_.hideOverlay(grid_);
  updateStopView();
}

}  // namespace zephranol
