// The call levels of the run as it goes: the main routine with the step it is
// on, and each library operation under its own upper-case name (line 0). The
// Quit, cancel and unrecoverable-failure reports print it innermost first.
#pragma once

#include <exception>
#include <vector>

namespace zephranol {

struct TraceFrame {
  const char* name;    // a string literal: the routine's name
  int line;            // the step or source line being run
  const char* module;  // the source module, or "" when not known
};

class CallTrace {
 public:
  void push(const char* name, int line, const char* module = "") {
    frames_.push_back({name, line, module});
  }
  void pop() {
    if (!frames_.empty()) frames_.pop_back();
  }
  // Records the line (step) the innermost level has reached.
  void setLine(int line) {
    if (!frames_.empty()) frames_.back().line = line;
  }
  // Outermost level first.
  const std::vector<TraceFrame>& frames() const { return frames_; }

 private:
  std::vector<TraceFrame> frames_;
};

// Keeps one call level on the trace for the life of a scope. A scope left
// by an exception (memory exhausted) keeps its level, so that the report of
// that failure shows where the run was.
class TraceScope {
 public:
  TraceScope(CallTrace& trace, const char* name, int line = 0,
             const char* module = "")
      : trace_(trace) {
    trace_.push(name, line, module);
  }
  ~TraceScope() {
    if (std::uncaught_exceptions() == 0) trace_.pop();
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  CallTrace& trace_;
};

}  // namespace zephranol
