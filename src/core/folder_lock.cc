// The working folder's lock, held two ways for the rest of the process:
// flock on a descriptor of "." where the folder can be opened for reading,
// and always a name in the abstract socket namespace made from the folder's
// device and inode, which needs no permission on the folder at all (a
// folder of mode 0300 is held too) and adds no file to it. The system
// lets both go when the process ends, however it ends.
#include "core/folder_lock.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zephranol {

namespace {

// 0 when the flock is taken (the descriptor stays open), else the errno.
int holdByFlock() {
  int fd;
  do {
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return 0;
  const int err = errno;
  ::close(fd);
  return err;
}

// 0 when the folder's name is bound by this process (the socket stays
// open), EWOULDBLOCK when another process has bound it, else the errno.
int holdByName() {
  struct stat st {};
  if (::stat(".", &st) != 0) return errno;
  const std::string name = "zephranol-folder-" + std::to_string(st.st_dev) + "-" +
                           std::to_string(st.st_ino);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof address.sun_path) return ENAMETOOLONG;
  // A first byte of NUL: a name of the abstract namespace, not a file.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return 0;
  const int err = errno;
  ::close(fd);
  return err == EADDRINUSE ? EWOULDBLOCK : err;
}

}  // namespace

int holdWorkingFolder() {
  const int byFlock = holdByFlock();
  if (byFlock == EWOULDBLOCK) return EWOULDBLOCK;
  const int byName = holdByName();
  if (byName == EWOULDBLOCK) return EWOULDBLOCK;
  return byFlock == 0 || byName == 0 ? 0 : byFlock;
}

}  // namespace zephranol
