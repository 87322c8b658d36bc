// An input file opened for the check: read only, never followed through a
// link to something that is not a plain file. The real file system is read
// directly, without touching the access time where the system allows that
// and with sequential reading advised; any other (a test's, held in memory)
// through its file handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/file_system.h"

namespace zephranol {

class CheckFile {
 public:
  enum class State { Open, Missing, NotAFile, Unreadable };

  CheckFile(FileSystem& files, const std::string& name);
  ~CheckFile();
  CheckFile(const CheckFile&) = delete;
  CheckFile& operator=(const CheckFile&) = delete;

  State state() const { return state_; }
  int osError() const { return osError_; }
  std::uint64_t size() const { return size_; }

  // Reads up to `count` bytes at `offset`; the number read, 0 at the end,
  // -1 on a read error (osError() tells which).
  long long readAt(std::uint64_t offset, char* out, std::size_t count);

 private:
  int fd_ = -1;
  std::unique_ptr<FileHandle> handle_;  // where the file system is not the real one
  State state_ = State::Missing;
  int osError_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace zephranol
