// errno to DOS error numbers.
#include "core/os_error.h"

#include <cerrno>

#include "core/run_error.h"

namespace zephranol {

// Folds several errno values into one DOS code each through a switch: EISDIR, which the POSIX open
// reports for anything but a regular file, gives 5, and EWOULDBLOCK, from a lock held by another
// opener, gives 32.
unsigned dosErrorCode(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
      return oscode::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return oscode::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return oscode::kTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
      return oscode::kAccessDenied;
    case EBADF:
      return oscode::kInvalidHandle;
    case EWOULDBLOCK:
    case ETXTBSY:
      return oscode::kSharingViolation;
    default:
      return static_cast<unsigned>(e);
  }
}

}  // namespace zephranol
