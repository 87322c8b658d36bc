// Errors of file operations: the RunError of a failed operation on a named
// file, with the operating system's code of its errno, the open that asks
// the handler again after each failure, and the check that a file written
// is still there under its name.
#pragma once

#include <memory>
#include <string>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "core/name_match.h"
#include "core/run_error.h"

namespace zephranol {

// The error `label`/`subCode` (generic code `genCode`) of an operation on
// fileName that failed with errno `err`; 0 gives no operating-system code.
RunError fileError(const char* label, unsigned genCode, unsigned subCode,
                   const std::string& fileName, int err = 0);

// Opens `name` in `mode`, matched as `match` says (openMatching, with the
// names `found` remembers). Each
// failure raises `error` (Retry and Default allowed) with that failure's
// operating-system code, and a Retry opens again, looking for the name
// afresh; null once the handler answers anything else. One record serves
// all the tries, so that it counts them; it names the file as asked.
std::unique_ptr<FileHandle> openWithRetry(ErrorChannel& errors, FileSystem& files,
                                          const std::string& name, OpenMode mode,
                                          RunError error, NameMatch match = NameMatch::Exact,
                                          FoundNames* found = nullptr);

// Before a written file is closed: checks that `name` still leads to it.
// When the file was removed or something else put in its place, raises
// `error` (a write error; Retry and Default allowed) with the code of a
// missing file: Retry checks again (the file may have been put back), and
// Default gives the file up, named at the end of the run. True when the
// name leads to the file.
bool confirmFileName(ErrorChannel& errors, FileHandle& file, const std::string& name,
                     RunError error);

}  // namespace zephranol
