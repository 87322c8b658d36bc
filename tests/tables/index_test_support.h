// Helpers for the index tests: a scratch directory, a file system that fails
// chosen calls, an error handler that records what was raised, and a walk of
// an index file's tree straight from its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "run/core/error_channel.h"
#include "run/core/file_system.h"
#include "tables/index_page.h"

namespace zephranol::indextest {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephranol-index-XXXXXX");
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real file system, except that opens and writes of files whose name
// contains `target` fail with `err` (each after `okBefore` successful calls).
class FaultyFileSystem : public FileSystem {
 public:
  std::string target;
  int err = EACCES;
  bool failOpen = false;
  bool failWrite = false;
  int openFailures = 1 << 30;  // how many opens fail before one succeeds
  std::vector<std::string> opened;
  std::vector<std::string> removed;

  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& e) override {
    opened.push_back(name);
    if (failOpen && matches(name) && openFailures > 0) {
      --openFailures;
      e = err;
      return nullptr;
    }
    auto h = posixFileSystem().open(name, mode, e);
    if (!h || !failWrite || !matches(name)) return h;
    return std::make_unique<FailingWrites>(std::move(h), err);
  }
  int remove(const std::string& name) override {
    removed.push_back(name);
    return posixFileSystem().remove(name);
  }
  bool exists(const std::string& name) override { return posixFileSystem().exists(name); }

 private:
  bool matches(const std::string& name) const {
    return !target.empty() && name.find(target) != std::string::npos;
  }
  class FailingWrites : public FileHandle {
   public:
    FailingWrites(std::unique_ptr<FileHandle> inner, int err)
        : inner_(std::move(inner)), err_(err) {}
    IoStatus readAt(std::uint64_t o, void* d, std::size_t n) override {
      return inner_->readAt(o, d, n);
    }
    IoStatus writeAt(std::uint64_t, const void*, std::size_t) override { return {err_, 0}; }
    IoStatus append(const void*, std::size_t) override { return {err_, 0}; }
    IoStatus fileSize(std::uint64_t& s) override { return inner_->fileSize(s); }
    IoStatus truncate(std::uint64_t s) override { return inner_->truncate(s); }
    IoStatus sync() override { return inner_->sync(); }
    IoStatus close() override { return inner_->close(); }

   private:
    std::unique_ptr<FileHandle> inner_;
    int err_;
  };
};

// Installs a handler that records every error and answers with `answer`
// (Retry true, Default false); with `quit` it ends the run instead.
struct RecordedErrors {
  std::vector<RunError> raised;
  bool answer = false;
  bool quit = false;

  void install(ErrorChannel& errors) {
    errors.installHandler([this, &errors](RunError& e) -> Value {
      raised.push_back(e);
      if (quit) errors.requestEnd(1);
      return answer;
    });
  }
};

struct WalkedEntry {
  std::string key;
  std::uint32_t recordNumber;
  int depth;
  friend bool operator==(const WalkedEntry&, const WalkedEntry&) = default;
};

// Every entry of an index file in walk order, read through the pages' item
// offsets; checks the structure it meets as it goes.
inline std::vector<WalkedEntry> walkIndexBytes(const std::vector<std::uint8_t>& bytes) {
  std::vector<WalkedEntry> out;
  IndexBlock block{};
  EXPECT_GE(bytes.size(), kIndexBlockSize);
  if (bytes.size() < kIndexBlockSize) return out;
  std::copy_n(bytes.begin(), kIndexBlockSize, block.begin());
  IndexHeader header;
  EXPECT_TRUE(decodeIndexHeader(block, header));
  const IndexGeometry g{header.keyLength, header.maxKeys};
  std::function<void(std::uint32_t, int)> walk = [&](std::uint32_t offset, int depth) {
    EXPECT_EQ(offset % kIndexBlockSize, 0u);
    EXPECT_LE(offset + kIndexBlockSize, bytes.size());
    if (offset % kIndexBlockSize != 0 || offset + kIndexBlockSize > bytes.size()) return;
    IndexBlock pageBytes{};
    std::copy_n(bytes.begin() + offset, kIndexBlockSize, pageBytes.begin());
    IndexPage page(g, pageBytes);
    EXPECT_TRUE(page.isWellFormed());
    for (std::size_t s = 0; s <= page.keyCount(); ++s) {
      if (page.child(s) != 0) walk(page.child(s), depth + 1);
      if (s < page.keyCount()) {
        out.push_back({std::string(reinterpret_cast<const char*>(page.key(s)), g.keyLength),
                       page.recordNumber(s), depth});
      }
    }
  };
  walk(header.rootOffset, 0);
  return out;
}

}  // namespace zephranol::indextest
