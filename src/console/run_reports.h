// The texts that end a run early, built from the call trace: the trace lines
// of the Quit report, the cancel report, and the unrecoverable-failure report
// with its log entry; and the closing note on files given up as in use.
#pragma once

#include <string>
#include <vector>

#include "core/call_trace.h"

namespace zephranol {

// For every level from the innermost outwards: CR LF, "Called from NAME(LINE)  ".
std::string quitTraceLines(const CallTrace& trace);

// CR LF, "Cancelled at: ", then "NAME (LINE)" (with " in MODULE" when known)
// and CR LF for every level from the innermost outwards.
std::string cancelReport(const CallTrace& trace);

// CR LF, "Unrecoverable error N: TEXT", CR LF, then a line
// "Called from NAME(LINE)" (with " in MODULE" when known) for every level
// from the innermost outwards, each ended by LF.
std::string unrecoverableReport(int number, const std::string& text, const CallTrace& trace);

// The entry appended to rt_out.log: "Application Internal Error - PATH",
// "Terminated at: YYYY.MM.DD hh:mm:ss", the report's lines, 72 hyphens; each
// line ended by LF. when: "YYYY.MM.DD hh:mm:ss".
std::string unrecoverableLogEntry(const std::string& programPath, const std::string& when,
                                  int number, const std::string& text,
                                  const CallTrace& trace);

// For every file given up as in use by another program: CR LF, then
// "NAME was in use by another program (DOS Error 32)".
std::string filesInUseReport(const std::vector<std::string>& files);

// For every file the run wrote and gave up because its name no longer led
// to it when it was closed: CR LF, then
// "NAME was removed or replaced while the run wrote it".
std::string filesLostReport(const std::vector<std::string>& files);

// For every output the run could not create or write whole and went on
// without: CR LF, then "NAME was not written whole: the run went on without
// it (Default)".
std::string filesNotWrittenReport(const std::vector<std::string>& files);

}  // namespace zephranol
