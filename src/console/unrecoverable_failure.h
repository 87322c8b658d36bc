// The end of the run for a failure it cannot recover from (the handler
// answering what the raiser does not allow, too many nested raises): the
// console is given back, the report goes to standard error and is appended
// to rt_out.log, and the process exits with status 1 without closing tables
// or the transcript file in order.
#pragma once

#include <string>

#include "console/console.h"
#include "console/transcript.h"
#include "core/error_channel.h"
#include "core/file_system.h"

namespace zephranol {

inline constexpr char kFailureLogName[] = "rt_out.log";

// "YYYY.MM.DD hh:mm:ss" of the local time now.
std::string localTimestamp();

// The path of the running program.
std::string programPath();

[[noreturn]] void endUnrecoverable(Console& console, Transcript& transcript, FileSystem& files,
                                   const CallTrace& trace, int number, const std::string& text);

// Installs endUnrecoverable on errors.
void installUnrecoverableEnd(ErrorChannel& errors, Console& console, Transcript& transcript,
                             FileSystem& files);

}  // namespace zephranol
