// Opening and reading an input file for the check.
#include "program/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zephranol {

namespace {

int openQuietly(const std::string& name) {
  // Non-blocking, so that a FIFO in the place of an input never makes the
  // check wait; the access time is left alone where the system lets the
  // owner ask for that, and otherwise the ordinary open is taken.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(name.c_str(), kFlags | O_NOATIME);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != EPERM) return fd;
  do {
    fd = ::open(name.c_str(), kFlags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

CheckFile::CheckFile(FileSystem& files, const std::string& name) {
  if (&files != &posixFileSystem()) {
    int err = 0;
    handle_ = files.open(name, OpenMode::SharedReadOnly, err);
    if (!handle_) {
      osError_ = err;
      state_ = err == ENOENT ? State::Missing : err == EISDIR ? State::NotAFile : State::Unreadable;
      return;
    }
    if (const IoStatus s = handle_->fileSize(size_); !s.ok()) {
      osError_ = s.err;
      state_ = State::Unreadable;
      return;
    }
    state_ = State::Open;
    return;
  }
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    osError_ = errno;
    state_ = errno == ENOENT ? State::Missing : State::Unreadable;
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    state_ = State::NotAFile;
    return;
  }
  fd_ = openQuietly(name);
  if (fd_ < 0) {
    osError_ = errno;
    state_ = State::Unreadable;
    return;
  }
  // The file opened may have been replaced since the look above.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    state_ = State::NotAFile;
    return;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  state_ = State::Open;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

CheckFile::~CheckFile() {
  if (fd_ >= 0) ::close(fd_);
}

long long CheckFile::readAt(std::uint64_t offset, char* out, std::size_t count) {
  if (handle_) {
    const IoStatus s = handle_->readAt(offset, out, count);
    if (!s.ok()) {
      osError_ = s.err;
      return -1;
    }
    return static_cast<long long>(s.count);
  }
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      osError_ = errno;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

}  // namespace zephranol
