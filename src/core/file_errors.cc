// Errors of file operations.
#include "core/file_errors.h"

#include "core/os_error.h"

namespace zephranol {

// Turns an errno into the error record the handler is given, and runs an open and a name check in
// loops that raise one record again after each failure, until the operation succeeds or the answer
// is something other than Retry.
RunError fileError(const char* label, unsigned genCode, unsigned subCode,
                   const std::string& fileName, int err) {
  return makeError(label, genCode, subCode, {}, fileName, dosErrorCode(err));
}

std::unique_ptr<FileHandle> openWithRetry(ErrorChannel& errors, FileSystem& files,
                                          const std::string& name, OpenMode mode,
                                          RunError error, NameMatch match,
                                          FoundNames* found) {
  error.canRetry = true;
  error.canDefault = true;
  for (;;) {
    int err = 0;
    if (auto file = openMatching(files, name, mode, match, err, found)) return file;
    // Set anew on each pass, since a Retry can fail for another reason; raiseError reads this code
    // to tell a file in use from other failures.
    error.osCode = dosErrorCode(err);
    if (errors.raiseError(error) != ErrorAction::Retry) return nullptr;
  }
}

bool confirmFileName(ErrorChannel& errors, FileHandle& file, const std::string& name,
                     RunError error) {
  error.canRetry = true;
  error.canDefault = true;
  for (;;) {
    const IoStatus s = file.checkName(name);
    if (s.ok()) return true;
    error.osCode = dosErrorCode(s.err);
    const ErrorAction action = errors.raiseError(error);
    if (action == ErrorAction::Retry) continue;
    // After Break the run is ending: nothing is noted, and the caller still gets false.
    if (action == ErrorAction::Default) errors.noteFileLost(name);
    return false;
  }
}

}  // namespace zephranol
