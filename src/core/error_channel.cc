// Raising errors: the nesting limit, the tries count, and turning the
// handler's answer into the action the raiser takes.
#include "core/error_channel.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zephranol {

ErrorChannel::ErrorChannel() {
  // Until the program installs its handlers: give up the operation quietly,
  // and end at once on an unrecoverable failure.
  handler_ = [](RunError& e) -> Value {
    if (auto silent = silentAnswer(e)) return *silent;
    return false;
  };
  unrecoverable_ = [](int number, const std::string& text) {
    std::string report = "\r\nUnrecoverable error " + std::to_string(number) + ": " + text + "\r\n";
    ssize_t ignored = ::write(2, report.data(), report.size());
    (void)ignored;
    _exit(1);
  };
}

Value ErrorChannel::callHandler(RunError& e) {
  if (depth_ >= kMaxNestedRaises) {
    unrecoverable(kTooManyRecursiveErrors, "Too many recursive error handler calls");
  }
  ++depth_;
  if (!silentAnswer(e)) ++dialogsShown_[e.genCode];
  Value answer = handler_(e);
  --depth_;
  return answer;
}

ErrorAction ErrorChannel::raiseError(RunError& e) {
  if (depth_ >= kMaxNestedRaises) {
    unrecoverable(kTooManyRecursiveErrors, "Too many recursive error handler calls");
  }
  if (e.canRetry) ++e.tries;
  Value answer = callHandler(e);
  if (endRequested_) return ErrorAction::Break;
  if (const bool* b = std::get_if<bool>(&answer)) {
    if (*b && e.canRetry) return ErrorAction::Retry;
    if (!*b && e.canDefault) {
      // A file another program holds, given up: an input skipped without
      // a dialog or an output not written. Either way the run is not whole.
      if (e.osCode == oscode::kSharingViolation && !e.fileName.empty()) {
        noteFileInUse(e.fileName);
      } else if ((e.genCode == gen::kCreate || e.genCode == gen::kWrite) && !e.fileName.empty()) {
        noteFileNotWritten(e.fileName);
      }
      return ErrorAction::Default;
    }
  }
  unrecoverable(kErrorRecoveryFailure, "Error recovery failure");
}

std::optional<Value> ErrorChannel::raiseErrorForValue(RunError& e) {
  e.canSubstitute = true;
  if (depth_ >= kMaxNestedRaises) {
    unrecoverable(kTooManyRecursiveErrors, "Too many recursive error handler calls");
  }
  if (e.canRetry) ++e.tries;
  Value answer = callHandler(e);
  if (endRequested_) return std::nullopt;
  return answer;
}

void ErrorChannel::unrecoverable(int number, const std::string& text) {
  unrecoverable_(number, text);
  std::abort();
}

namespace {
void noteOnce(std::vector<std::string>& files, const std::string& fileName) {
  for (const std::string& known : files) {
    if (known == fileName) return;
  }
  files.push_back(fileName);
}
}  // namespace

void ErrorChannel::noteFileInUse(const std::string& fileName) { noteOnce(filesInUse_, fileName); }

void ErrorChannel::noteFileLost(const std::string& fileName) { noteOnce(filesLost_, fileName); }

void ErrorChannel::noteFileNotWritten(const std::string& fileName) {
  noteOnce(filesNotWritten_, fileName);
}

bool isGivenUpAsInUse(const RunError& e) {
  return e.genCode == gen::kOpen && e.osCode == oscode::kSharingViolation && e.canDefault;
}

std::optional<Value> silentAnswer(const RunError& e) {
  if (e.genCode == gen::kZeroDivisor && e.canSubstitute) {
    return Value{NumValue::int32(0)};
  }
  if (isGivenUpAsInUse(e)) return Value{false};
  return std::nullopt;
}

}  // namespace zephranol
