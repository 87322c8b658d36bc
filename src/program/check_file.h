// An input file opened for the check: read only, never followed through a
// link to something that is not a plain file, and without touching its
// access time where the system allows that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zephranol {

class CheckFile {
 public:
  enum class State { Open, Missing, NotAFile, Unreadable };

  explicit CheckFile(const std::string& name);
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
  State state_ = State::Missing;
  int osError_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace zephranol
