// A fresh temporary directory that is the working directory for the life of
// the object: the phases write their tables into the working directory, so
// tests that reach them run here and leave nothing behind.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zephranol::testsupport {

class WorkingScratchDir {
 public:
  explicit WorkingScratchDir(const std::string& prefix = "zephranol")
      : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~WorkingScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkingScratchDir(const WorkingScratchDir&) = delete;
  WorkingScratchDir& operator=(const WorkingScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

}  // namespace zephranol::testsupport
