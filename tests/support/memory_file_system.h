// Files held in memory, for the fuzz targets and tests that need no disk:
// every call on a file succeeds, so the time goes to the code under test.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace zephranol::testsupport {

// A view of bytes owned elsewhere, read and written as a file.
class MemoryFile final : public FileHandle {
 public:
  explicit MemoryFile(std::string& bytes) : bytes_(bytes) {}
  IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) override {
    // A read of nothing may come with no buffer at all.
    if (offset >= bytes_.size() || size == 0) return {};
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(data, bytes_.data() + offset, n);
    return {0, n};
  }
  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
    if (size == 0) return {};
    const char* from = static_cast<const char*>(data);
    // Only the part inside the file is copied over; the rest extends it.
    const std::size_t inside =
        offset < bytes_.size() ? std::min<std::size_t>(size, bytes_.size() - offset) : 0;
    if (offset > bytes_.size()) bytes_.resize(offset);
    std::memcpy(bytes_.data() + offset, from, inside);
    bytes_.append(from + inside, size - inside);
    return {0, size};
  }
  IoStatus append(const void* data, std::size_t size) override {
    return writeAt(bytes_.size(), data, size);
  }
  IoStatus fileSize(std::uint64_t& size) override {
    size = bytes_.size();
    return {};
  }
  IoStatus truncate(std::uint64_t size) override {
    bytes_.resize(size);
    return {};
  }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  std::string& bytes_;
};

// A file whose name is gone: the handle owns its bytes.
class NamelessMemoryFile final : public FileHandle {
 public:
  IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) override {
    return view_.readAt(offset, data, size);
  }
  IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
    return view_.writeAt(offset, data, size);
  }
  IoStatus append(const void* data, std::size_t size) override { return view_.append(data, size); }
  IoStatus fileSize(std::uint64_t& size) override { return view_.fileSize(size); }
  IoStatus truncate(std::uint64_t size) override { return view_.truncate(size); }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  std::string bytes_;
  MemoryFile view_{bytes_};
};

// Files by name; a create starts a file afresh, any other open of a missing
// name fails as the disk would. A temporary file is nameless from the start.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    err = 0;
    auto it = files.find(name);
    if (mode == OpenMode::CreateTemporary) {
      if (it != files.end()) {
        err = EEXIST;
        return nullptr;
      }
      return std::make_unique<NamelessMemoryFile>();
    }
    if (mode == OpenMode::CreateOrReplace) {
      it = files.insert_or_assign(name, std::string()).first;
    } else if (it == files.end()) {
      err = ENOENT;
      return nullptr;
    }
    return std::make_unique<MemoryFile>(it->second);
  }
  int remove(const std::string& name) override { return files.erase(name) ? 0 : ENOENT; }
  bool exists(const std::string& name) override { return files.count(name) != 0; }
  int rename(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return ENOENT;
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return 0;
  }
  // A name's folder is what comes before its last slash ("" for none).
  std::vector<std::string> folderNames(const std::string& folder) override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
      const std::size_t slash = name.rfind('/');
      const std::size_t own = slash == std::string::npos ? 0 : slash + 1;
      if (name.compare(0, own, folder) == 0 && own == folder.size()) {
        names.push_back(name.substr(own));
      }
    }
    return names;
  }
};

}  // namespace zephranol::testsupport
