// Writing files under a temporary name and renaming them into place.
#include "networkimport/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zephranol {

namespace {

constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file

// Keeps the slash: "data/histcite.net" gives "data/", and a name without a folder gives an empty
// string, so the temporary lands beside its target either way.
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string baseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Opens a new file beside `name`, with a hidden name that says what it is
// for; the descriptor, or -1 with errno set.
int openTemporary(const std::string& name, std::string& temporary) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    temporary = folderOf(name) + "." + baseOf(name) + "." + std::to_string(::getpid()) + "." +
                std::to_string(attempt) + ".tmp";
    // O_EXCL refuses a name that exists, so a leftover temporary is not overwritten. Only that
    // error leads to another attempt; after the last one errno is still EEXIST for the caller.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Returns 0 or the errno value. A write may take fewer bytes than asked, so done advances by what
// it took, and a call interrupted by a signal is repeated.
int writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::string writeOutputFiles(const std::vector<OutputFile>& files) {
  std::vector<std::string> temporaries;
  const auto failed = [&](const std::string& name, const char* what, int err) {
    for (const std::string& t : temporaries) ::unlink(t.c_str());
    return name + " cannot be " + what + ": " + std::strerror(err);
  };
  for (const OutputFile& file : files) {
    std::string temporary;
    const int fd = openTemporary(file.name, temporary);
    if (fd < 0) return failed(file.name, "created", errno);
    // Recorded before the write, so that a failed write removes this file too.
    temporaries.push_back(temporary);
    int err = writeAll(fd, file.bytes);
    // EINVAL and EROFS mean the target does not support syncing, which is not held against the
    // write. The first error is the one reported, and close runs either way.
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) return failed(file.name, "written", err);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (::rename(temporaries[i].c_str(), files[i].name.c_str()) != 0) {
      const int err = errno;
      // The first i temporaries are already renamed, so only the rest are left to unlink. If the
      // second of two files fails, i is 1 and only the second temporary is removed.
      temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
      return failed(files[i].name, "put in place", err);
    }
  }
  return {};
}

}  // namespace zephranol
