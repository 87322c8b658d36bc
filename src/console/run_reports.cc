// Report texts for Quit, cancel and unrecoverable failures.
#include "console/run_reports.h"

#include "core/run_error.h"

namespace zephranol {

namespace {

constexpr int kLogRuleLength = 72;

// A null module and an empty one both give no suffix; the null test must come first.
std::string levelSuffix(const TraceFrame& f) {
  return f.module != nullptr && *f.module != '\0' ? std::string(" in ") + f.module : std::string();
}

}  // namespace

// The frames are walked from the back because the innermost level is the last one. Each entry
// starts with its own line break and ends with two spaces, so an empty trace gives an empty text.
std::string quitTraceLines(const CallTrace& trace) {
  std::string out;
  const auto& frames = trace.frames();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    out += "\r\nCalled from ";
    out += it->name;
    out += '(';
    out += std::to_string(it->line);
    out += ")  ";
  }
  return out;
}

std::string cancelReport(const CallTrace& trace) {
  std::string out = "\r\nCancelled at: ";
  const auto& frames = trace.frames();
  // The innermost level continues the "Cancelled at: " line; the others get lines of their own.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    out += it->name;
    out += " (";
    out += std::to_string(it->line);
    out += ')';
    out += levelSuffix(*it);
    out += "\r\n";
  }
  // Without levels the loop ends no line, so the heading's line is ended here.
  if (frames.empty()) out += "\r\n";
  return out;
}

namespace {

// Shared by the console report and the log entry, which differ only in the break before the
// heading and the one after it.
std::string unrecoverableLines(int number, const std::string& text, const CallTrace& trace,
                               const char* headBreak, const char* lineEnd) {
  std::string out = headBreak;
  out += "Unrecoverable error " + std::to_string(number) + ": " + text + lineEnd;
  const auto& frames = trace.frames();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    out += "Called from ";
    out += it->name;
    out += '(';
    out += std::to_string(it->line);
    out += ')';
    out += levelSuffix(*it);
    // A bare LF in both uses, not lineEnd; ScreenGrid returns to column 0 on LF too.
    out += "\n";
  }
  return out;
}

}  // namespace

std::string unrecoverableReport(int number, const std::string& text, const CallTrace& trace) {
  return unrecoverableLines(number, text, trace, "\r\n", "\r\n");
}

std::string unrecoverableLogEntry(const std::string& programPath, const std::string& when,
                                  int number, const std::string& text,
                                  const CallTrace& trace) {
  std::string out = "Application Internal Error - " + programPath + "\n";
  out += "Terminated at: " + when + "\n";
  // No leading break, as the line above has already ended with LF.
  out += unrecoverableLines(number, text, trace, "", "\n");
  out += std::string(kLogRuleLength, '-');
  out += "\n";
  return out;
}

// Every entry brings its break in front and none behind, so an empty list adds nothing to the
// output. The two reports below are built alike.
std::string filesInUseReport(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& name : files) {
    out += "\r\n" + name + " was in use by another program (DOS Error " +
           std::to_string(oscode::kSharingViolation) + ")";
  }
  return out;
}

std::string filesLostReport(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& name : files) {
    out += "\r\n" + name + " was removed or replaced while the run wrote it";
  }
  return out;
}

std::string filesNotWrittenReport(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& name : files) {
    out += "\r\n" + name + " was not written whole: the run went on without it (Default)";
  }
  return out;
}

}  // namespace zephranol
