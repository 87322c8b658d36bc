// The POSIX file system behind FileSystem: pread/pwrite at offsets, flock for
// exclusive opening (respected by every instance of the program), retries on
// EINTR and on short writes, regular files only, outputs created anew, never
// written through a symbolic link or another name of an existing file, and
// the names of a folder read with readdir.
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_system.h"

namespace zephranol {

namespace {

class PosixFile final : public FileHandle {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { close(); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) override {
    IoStatus s;
    auto* p = static_cast<char*>(data);
    while (s.count < size) {
      ssize_t n = ::pread(fd_, p + s.count, size - s.count, static_cast<off_t>(offset + s.count));
      if (n < 0) {
        if (errno == EINTR) continue;
        s.err = errno;
        return s;
      }
      if (n == 0) break;
      s.count += static_cast<std::size_t>(n);
    }
    return s;
  }

  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
    return writeWhole(data, size, [this, offset](const char* p, std::size_t done, std::size_t n) {
      return ::pwrite(fd_, p, n, static_cast<off_t>(offset + done));
    });
  }

  IoStatus append(const void* data, std::size_t size) override {
    return writeWhole(data, size, [this](const char* p, std::size_t, std::size_t n) {
      return ::write(fd_, p, n);
    });
  }

  IoStatus fileSize(std::uint64_t& size) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {errno, 0};
    size = static_cast<std::uint64_t>(st.st_size);
    return {};
  }

  IoStatus truncate(std::uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) return {errno, 0};
    }
    return {};
  }

  IoStatus sync() override {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return {errno, 0};
    return {};
  }

  // lstat, so that a symbolic link put in the file's place counts as
  // something else.
  IoStatus checkName(const std::string& name) override {
    struct stat own {};
    if (::fstat(fd_, &own) != 0) return {errno, 0};
    struct stat named {};
    if (::lstat(name.c_str(), &named) != 0 || named.st_dev != own.st_dev ||
        named.st_ino != own.st_ino) {
      return {ENOENT, 0};
    }
    return {};
  }

  IoStatus close() override {
    if (fd_ < 0) return {EBADF, 0};
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) return {errno, 0};
    return {};
  }

 private:
  // Writes all `size` bytes through `write(at, done, left)`, again after an
  // interruption or a short write; a write of nothing counts as a full disk.
  template <typename Write>
  static IoStatus writeWhole(const void* data, std::size_t size, const Write& write) {
    IoStatus s;
    const auto* p = static_cast<const char*>(data);
    while (s.count < size) {
      const ssize_t n = write(p + s.count, s.count, size - s.count);
      if (n < 0) {
        if (errno == EINTR) continue;
        s.err = errno;
        return s;
      }
      if (n == 0) {
        s.err = ENOSPC;
        return s;
      }
      s.count += static_cast<std::size_t>(n);
    }
    return s;
  }

  int fd_;
};

// Takes the advisory lock every instance of the program respects, without
// waiting: 0, or the errno (EWOULDBLOCK when another opener holds it).
int lockExclusively(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// Opens name, retrying on EINTR: the descriptor, or -1 with errno set.
int openRetrying(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// How many times a file that appears in an output's place between its
// removal and the creation is removed again before the creation gives up
// (something keeps putting one back).
constexpr int kCreationTries = 8;

// Whether what stands at an output's name may be replaced: 0 for a regular
// file no other opener holds and for a symbolic link (it goes itself, so
// whatever it points to stays as it was); EWOULDBLOCK for a regular file
// another opener holds; EISDIR for anything else (a directory, a FIFO, a
// device, a socket); the errno of lstat where nothing can be looked at
// (ENOENT: nothing stands there).
int whyNotReplaceable(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) {
    const int fd = openRetrying(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) {
      const int lockError = lockExclusively(fd);
      ::close(fd);
      if (lockError == EWOULDBLOCK) return EWOULDBLOCK;
    }
  } else if (!S_ISLNK(st.st_mode)) {
    return EISDIR;
  }
  return 0;
}

// Removes the file in an output's place so that the output is created anew:
// 0 when the name is free, else the errno (whyNotReplaceable's refusals).
int clearOutputName(const std::string& name) {
  if (const int err = whyNotReplaceable(name); err != 0) return err == ENOENT ? 0 : err;
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return 0;
  // A file mounted in the output's place cannot be replaced: access denied,
  // as writing to a read-only file would be.
  return errno == EBUSY ? EACCES : errno;
}

// Creates name anew, flags holding O_CREAT | O_EXCL | O_NOFOLLOW: whatever
// is in its place is removed first (clearOutputName). The descriptor, or -1
// with errno set.
int createAnew(const std::string& name, int flags) {
  for (int i = 0; i < kCreationTries; ++i) {
    if (const int err = clearOutputName(name); err != 0) {
      errno = err;
      return -1;
    }
    const int fd = openRetrying(name, flags);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Opens the failure log for appending, creating it when missing. A log
// that has another name as well (a hard link to an input, say) is replaced
// rather than appended to, so that nothing but the log itself is written.
int openLogForAppend(const std::string& name, int flags) {
  const int fd = openRetrying(name, flags | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) return fd;
    ::close(fd);
    if (!S_ISREG(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
  } else if (errno != ENOENT && errno != ELOOP) {
    return -1;
  }
  return createAnew(name, flags | O_CREAT | O_EXCL | O_NOFOLLOW);
}

// Creates a work file that must not exist yet and unlinks its name at once:
// the descriptor is all that is kept, and the system frees the file when it
// is closed, by the run or by the end of the process.
std::unique_ptr<FileHandle> openTemporary(const std::string& name, int flags, int& err) {
  const int fd = openRetrying(name, flags);
  if (fd < 0) {
    err = errno;
    return nullptr;
  }
  if (::unlink(name.c_str()) != 0) {
    err = errno;
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd);
}

class PosixFileSystem final : public FileSystem {
 public:
  // Never waits in the open itself (O_NONBLOCK: a FIFO without a writer would
  // block it for good), and takes nothing but a regular file: a directory, a
  // FIFO, a device or a socket fails as a directory does. Files the run
  // writes are created anew (O_EXCL, O_NOFOLLOW) after whatever held their
  // name is removed: a symbolic link or another name of an input in an
  // output's place goes, and the file it led to is never changed.
  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    err = 0;
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
      case OpenMode::ExclusiveReadWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::ExclusiveReadOnly:
      case OpenMode::SharedReadOnly:
        flags |= O_RDONLY;
        break;
      case OpenMode::CreateOrReplace:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
      case OpenMode::Append:
        flags |= O_WRONLY | O_APPEND;
        break;
      case OpenMode::CreateTemporary:
        return openTemporary(name, flags | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, err);
    }
    int fd;
    if (mode == OpenMode::CreateOrReplace) {
      fd = createAnew(name, flags);
    } else if (mode == OpenMode::Append) {
      fd = openLogForAppend(name, flags);
    } else {
      fd = openRetrying(name, flags);
    }
    if (fd < 0) {
      // A socket, or a device without its driver, refuses the open itself.
      err = errno == ENXIO || errno == ENODEV ? EISDIR : errno;
      return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      err = EISDIR;
      return nullptr;
    }
    // Regular files ignore O_NONBLOCK; cleared all the same, so the handle
    // behaves as a plain one. F_SETFL takes the status flags alone from
    // the open's flags (O_APPEND stays).
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (mode != OpenMode::SharedReadOnly && mode != OpenMode::Append) {
      if (const int lockError = lockExclusively(fd); lockError != 0) {
        err = lockError;
        ::close(fd);
        return nullptr;
      }
    }
    return std::make_unique<PosixFile>(fd);
  }

  // Replaces a regular file or a link at `to`, never anything else (a
  // folder, a FIFO, a device, a socket: EISDIR), nor a file another opener
  // holds exclusively (EWOULDBLOCK: a run reading it pair by pair).
  int rename(const std::string& from, const std::string& to) override {
    const int err = whyNotReplaceable(to);
    if (err == EWOULDBLOCK || err == EISDIR) return err;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  // A file that another opener holds exclusively is not deleted: POSIX would
  // let the name go while the holder goes on writing to a file nobody can
  // see, so a second copy of the program would silently wipe the first
  // one's results.
  // A link is removed itself: the lock is looked for on the name's own file.
  int remove(const std::string& name) override {
    const int fd = openRetrying(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) {
      if (lockExclusively(fd) == EWOULDBLOCK) {
        ::close(fd);
        return EWOULDBLOCK;
      }
      const int result = ::unlink(name.c_str()) == 0 ? 0 : errno;
      ::close(fd);
      return result;
    }
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
  }

  bool exists(const std::string& name) override {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
  }

  std::optional<std::int64_t> modifiedTime(const std::string& name) override {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }

  std::vector<std::string> folderNames(const std::string& folder) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }
};

}  // namespace

FileSystem& posixFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace zephranol
