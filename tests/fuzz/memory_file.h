// A file held in memory for the fuzz targets: every call succeeds, so the
// fuzzer spends its time in the code under test rather than on the disk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "run/core/file_system.h"

namespace zephranol::fuzzing {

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
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    std::memcpy(bytes_.data() + offset, data, size);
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

}  // namespace zephranol::fuzzing
