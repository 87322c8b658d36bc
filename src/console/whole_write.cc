// The whole-write loop of the console's descriptors.
#include "console/whole_write.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace zephranol {

// Loops until bytes is empty, cutting off what each call took: if 4 of 10 go out, the next call
// offers 6.
bool writeWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // Sleeps without a time limit until the descriptor is ready, instead of spinning on
        // EAGAIN.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, -1);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zephranol
