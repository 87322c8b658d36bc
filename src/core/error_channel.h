// ErrorChannel: the one way a failure reaches the error handler, and the
// run's "end requested" state that Quit and the cancel keys set.
//
// A failing operation builds its RunError and raises it where it fails:
// raiseError for operations that can be repeated or skipped (the answer is
// Retry, Default or Break), raiseErrorForValue inside a computation (the
// answer is the substitute value, or nothing when the run is ending). The
// handler is installable so that tests and the real program can each supply
// their own; the program installs defaultErrorHandler before the run starts.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/run_error.h"
#include "core/value.h"

namespace zephranol {

// Answers a raised error: true for Retry, false for Default (and after Quit),
// or a substitute value for an error raised with canSubstitute.
using ErrorHandler = std::function<Value(RunError&)>;

// Called for a failure the run cannot recover from (9001, 9003, memory
// exhausted). Must not return; if it does, the process aborts.
using UnrecoverableHandler = std::function<void(int number, const std::string& text)>;

inline constexpr int kErrorRecoveryFailure = 9001;
inline constexpr int kTooManyRecursiveErrors = 9003;
inline constexpr int kMemoryExhausted = 9002;
inline constexpr int kMaxNestedRaises = 8;

class ErrorChannel {
 public:
  ErrorChannel();

  void installHandler(ErrorHandler handler) { handler_ = std::move(handler); }
  void installUnrecoverableHandler(UnrecoverableHandler h) { unrecoverable_ = std::move(h); }
  // What looks for a cancel key or signal (the console's keyboard poll).
  void installCancelPoll(std::function<void()> poll) { cancelPoll_ = std::move(poll); }

  // Raises e (by reference, so that its tries count grows over Retries).
  ErrorAction raiseError(RunError& e);
  // Raises e with canSubstitute set; nothing when the end of the run was
  // requested meanwhile.
  std::optional<Value> raiseErrorForValue(RunError& e);

  [[noreturn]] void unrecoverable(int number, const std::string& text);

  // Quit and the cancel keys request the end of the run; from then on every
  // operation returns at once.
  void requestEnd(int exitStatus) {
    if (!endRequested_) exitStatus_ = exitStatus;
    endRequested_ = true;
  }
  bool endRequested() const { return endRequested_; }

  // Called by every loop that can run long, as often as it likes, so that a
  // cancel takes effect within a fraction of a second wherever the run is:
  // the clock is read only every kPollStride calls and the cancel poll runs
  // at most every kPollInterval, so the cost is negligible. A cancel found
  // shows as endRequested() afterwards.
  void pollCancel() {
    if (++pollCalls_ < kPollStride) return;
    pollCalls_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll_ < kPollInterval) return;
    lastPoll_ = now;
    if (cancelPoll_) cancelPoll_();
  }
  static constexpr int kPollStride = 32;
  static constexpr std::chrono::milliseconds kPollInterval{20};
  int exitStatus() const { return exitStatus_; }
  // A failure the run reports with status (Quit, a file given up): the exit
  // status becomes at least status; the status of a run a signal ended (128
  // and above) stays, as the shell would report it.
  void raiseExitStatus(int status) {
    if (status > exitStatus_) exitStatus_ = status;
  }

  // A file given up silently because another program held it: remembered
  // once, in the order they were first given up, for the end of the run.
  // Also an output another program held, given up with Default.
  void noteFileInUse(const std::string& fileName);
  const std::vector<std::string>& filesInUse() const { return filesInUse_; }
  // A file the run wrote whose name, when the file was closed, no longer led
  // to it (removed, or something else put in its place), given up with
  // Default: remembered once, for the end of the run.
  void noteFileLost(const std::string& fileName);
  const std::vector<std::string>& filesLost() const { return filesLost_; }
  // An output the run could not create or write whole and went on without
  // (a Create or Write error answered Default): remembered once, so that
  // the end of the run names it and never counts it as written.
  void noteFileNotWritten(const std::string& fileName);
  const std::vector<std::string>& filesNotWritten() const { return filesNotWritten_; }

  // How many errors of the generic code reached the handler that no silent
  // answer took: the dialogs shown (and answered, by a key or as given),
  // for the summary at the end of a run.
  long dialogsShown(unsigned genCode) const {
    const auto it = dialogsShown_.find(genCode);
    return it == dialogsShown_.end() ? 0 : it->second;
  }

  CallTrace& trace() { return trace_; }
  const CallTrace& trace() const { return trace_; }
  int depth() const { return depth_; }

 private:
  Value callHandler(RunError& e);

  ErrorHandler handler_;
  UnrecoverableHandler unrecoverable_;
  std::function<void()> cancelPoll_;
  int pollCalls_ = 0;
  std::chrono::steady_clock::time_point lastPoll_{};
  CallTrace trace_;
  int depth_ = 0;
  bool endRequested_ = false;
  int exitStatus_ = 0;
  std::vector<std::string> filesInUse_;
  std::vector<std::string> filesLost_;
  std::vector<std::string> filesNotWritten_;
  std::map<unsigned, long> dialogsShown_;
};

// The answers the default handler gives without a dialog: the Int32 0 for a
// substitutable zero divisor, Default (false) for an open error on a file in
// use by another program. Nothing for every other error.
std::optional<Value> silentAnswer(const RunError& e);

// An open error on a file another program holds, which the raiser can skip:
// the file is given up without a dialog.
bool isGivenUpAsInUse(const RunError& e);

}  // namespace zephranol
