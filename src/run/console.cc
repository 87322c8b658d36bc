// The console service: output to the screen model and the transcript, the
// keyboard reader, and the bounded-rate refresh of the display.
#include "run/console.h"

#include "run/break_signal.h"
#include "run/key_decoder.h"
#include "run/run_reports.h"

namespace zephranol {

namespace {

// A lone ESC is told apart from the start of a sequence by this wait.
constexpr auto kEscapeWait = std::chrono::milliseconds(30);
// The same wait as kEscapeWait, as the plain number readInput takes; change both together.
constexpr int kEscapeWaitMs = 30;
// A waiting reader looks at the break flag at least this often.
constexpr int kWaitSliceMs = 100;
// During long output the display is refreshed at most this often, and the
// clock is looked at only every so many output calls.
constexpr auto kRefreshInterval = std::chrono::milliseconds(50);
constexpr int kRefreshCheckStride = 64;
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kPausePrompt = "Press any key to continue...";

}  // namespace

Console::Console(ConsoleBackend& backend, ErrorChannel& errors, Transcript& transcript)
    : backend_(backend),
      errors_(errors),
      transcript_(transcript),
      grid_(backend.rows(), backend.cols()) {
  grid_.setCursor(backend.startRow(), backend.startCol());
  grid_.takeChanges();
}

// With output disabled the text skips the grid and the backend but still reaches the transcript.
void Console::print(std::string_view text) {
  if (text.empty()) return;
  if (outputEnabled_) {
    grid_.render(text);
    backend_.writeStream(text);
  }
  transcript_.write(text);
  // The 64th call resets the count and looks at the clock, so up to 63 calls in a row pass without
  // a look.
  if (++outputCalls_ >= kRefreshCheckStride) {
    outputCalls_ = 0;
    presentIfDue();
  }
}

// The break goes before the text, so the cursor stays at the end of the line and a following print
// continues it.
void Console::printLine(std::string_view text) {
  print(kLineBreak);
  print(text);
}

void Console::clear() { grid_.clear(); }

void Console::pause() {
  printLine(kPausePrompt);
  const int code = readKey(false);
  if (key::isPrintable(code)) print(std::string(1, static_cast<char>(code)));
}

void Console::present() {
  backend_.present(grid_);
  lastPresent_ = std::chrono::steady_clock::now();
}

void Console::presentIfDue() {
  if (std::chrono::steady_clock::now() - lastPresent_ >= kRefreshInterval) present();
}

void Console::restore() {
  present();
  backend_.restore();
}

// Counts as a refresh: presentIfDue then holds off for 50 ms.
void Console::printError(std::string_view text) {
  backend_.writeError(text, grid_);
  lastPresent_ = std::chrono::steady_clock::now();
}

// The first request to end wins; a later cancel neither prints a second report nor requests
// another status.
void Console::cancelRun(int exitStatus) {
  if (errors_.endRequested()) return;
  printError(cancelReport(errors_.trace()));
  errors_.requestEnd(exitStatus);
}

// Takes one key off the front of pendingInput_ and leaves the bytes after it for the next call.
// With `final` set, or once input has ended, the decoder is told that no more bytes will follow,
// which settles a lone ESC.
Console::Decode Console::decodePending(bool final, KeyEvent& event) {
  if (pendingInput_.empty()) return Decode::Empty;
  const DecodedKey d = decodeKey(pendingInput_, final || inputEnded_, backend_.utf8Keys());
  if (d.status == DecodeStatus::NeedMore) return Decode::NeedMore;
  pendingInput_.erase(0, d.length);
  pendingSince_ = std::chrono::steady_clock::now();
  event = KeyEvent{d.code, d.mouseRow, d.mouseCol};
  return Decode::Key;
}

KeyEvent Console::waitKey(bool mouseToo) {
  present();
  backend_.setMouseReporting(mouseToo);
  KeyEvent result{key::kNone};
  bool sequenceTimedOut = false;
  for (;;) {
    if (errors_.endRequested()) break;
    if (takeBreakSignal()) {
      cancelRun(0);
      break;
    }
    // Keys stored by pollKeyboard were typed before the bytes still pending, so they are handed
    // out first.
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
      if (key::isCancel(e.code)) {
        cancelRun(0);
        break;
      }
      if (e.code == key::kMousePress && !mouseToo) continue;
      result = e;
      break;
    }
    // Tested only after decoding, so keys that arrived before the end of input are still
    // delivered.
    if (d == Decode::Empty && inputEnded_) {
      result.code = key::kEndOfInput;
      break;
    }
    // An unfinished sequence waits 30 ms for its next bytes; otherwise the wait is 100 ms, after
    // which the loop looks at the end request and the break flag again.
    const int wait = d == Decode::NeedMore ? kEscapeWaitMs : kWaitSliceMs;
    const InputStatus status = backend_.readInput(pendingInput_, wait);
    if (status == InputStatus::EndOfInput) inputEnded_ = true;
    if (status == InputStatus::Timeout && d == Decode::NeedMore) sequenceTimedOut = true;
  }
  if (mouseToo) backend_.setMouseReporting(false);
  return result;
}

// End of input cancels the run with status 1, whereas a cancel key or break signal requests 0.
int Console::readKey(bool mouseToo) {
  const KeyEvent e = waitKey(mouseToo);
  if (e.code == key::kEndOfInput) {
    cancelRun(1);
    return key::kNone;
  }
  return e.code;
}

void Console::pollKeyboard() {
  if (!inputEnded_) {
    const bool hadPending = !pendingInput_.empty();
    if (backend_.readInput(pendingInput_, 0) == InputStatus::EndOfInput) inputEnded_ = true;
    // Bytes left from an earlier poll keep their time, so an ESC left unfinished can reach the 30
    // ms limit across several polls.
    if (!hadPending) pendingSince_ = std::chrono::steady_clock::now();
  }
  const bool sequenceTimedOut =
      std::chrono::steady_clock::now() - pendingSince_ >= kEscapeWait;
  KeyEvent e;
  while (!errors_.endRequested() && decodePending(sequenceTimedOut, e) == Decode::Key) {
    // A cancel key acts at once instead of queueing behind the type-ahead.
    if (key::isCancel(e.code)) {
      cancelRun(0);
      break;
    }
    typeAhead_.push(e);  // lost when the buffer is full
  }
  if (takeBreakSignal()) cancelRun(0);
  presentIfDue();
}

}  // namespace zephranol
