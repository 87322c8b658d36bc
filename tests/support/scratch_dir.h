// Scratch folders for tests and benchmarks: a fresh temporary folder that
// goes with all it holds when the object goes, and one that is also the
// working folder meanwhile, for code that writes its tables where it runs.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace zephranol::testsupport {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "zephranol") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // A test that cannot have its folder must stop rather than write elsewhere.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class WorkingScratchDir : public ScratchDir {
 public:
  explicit WorkingScratchDir(const std::string& prefix = "zephranol")
      : ScratchDir(prefix), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  // The folder is left before it is removed.
  ~WorkingScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace zephranol::testsupport
