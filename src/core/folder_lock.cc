// The working folder's lock: flock on a descriptor of "." that stays open
// until the process ends.
#include "core/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zephranol {

int holdWorkingFolder() {
  int fd;
  do {
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return 0;  // the descriptor stays open: the lock lasts the run
  const int err = errno;
  ::close(fd);
  return err;
}

}  // namespace zephranol
