// The real file system with faults on call: opens that fail, writes that
// fail after a number of good ones, appends that stop part way, syncs that
// are skipped, and a record of the names opened and removed, for tests of
// how the program meets them.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file_system.h"

namespace zephranol::testsupport {

class FaultyFileSystem final : public FileSystem {
 public:
  // Faults reach only files whose name contains this; empty: every file.
  std::string target;
  int failOpens = 0;  // how many of the next opens fail
  int openErrno = EACCES;
  long writesBeforeFailure = -1;  // negative: writes never fail
  long writesSeen = 0;
  int writeErrno = ENOSPC;
  // Writes reaching past this offset write what lies below it and then fail
  // with writeErrno, as on a disk that fills up (or a file-size limit);
  // negative: no limit.
  std::int64_t sizeLimit = -1;
  // Appends that fail after writing part of their bytes, as on a full disk.
  int failAppends = 0;  // how many of the next appends fail
  std::size_t appendedBeforeFailure = 0;
  int appendErrno = ENOSPC;
  // Off for tests that write many small tables and read them back in the
  // same process: forcing data to disk would only slow them down.
  bool syncs = true;

  std::vector<std::string> opened;
  std::vector<std::string> removed;

  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    opened.push_back(name);
    if (matches(name) && failOpens > 0) {
      --failOpens;
      err = openErrno;
      return nullptr;
    }
    std::unique_ptr<FileHandle> inner = posixFileSystem().open(name, mode, err);
    if (!inner) return nullptr;
    return std::make_unique<Handle>(std::move(inner), *this, matches(name));
  }
  int remove(const std::string& name) override {
    removed.push_back(name);
    return posixFileSystem().remove(name);
  }
  bool exists(const std::string& name) override { return posixFileSystem().exists(name); }
  int rename(const std::string& from, const std::string& to) override {
    return posixFileSystem().rename(from, to);
  }
  std::vector<std::string> folderNames(const std::string& folder) override {
    return posixFileSystem().folderNames(folder);
  }

 private:
  bool matches(const std::string& name) const {
    return target.empty() || name.find(target) != std::string::npos;
  }

  class Handle final : public FileHandle {
   public:
    Handle(std::unique_ptr<FileHandle> inner, FaultyFileSystem& files, bool faulty)
        : inner_(std::move(inner)), files_(files), faulty_(faulty) {}
    IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) override {
      return inner_->readAt(offset, data, size);
    }
    IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
      if (writeFails()) return {files_.writeErrno, 0};
      const auto limit = static_cast<std::uint64_t>(files_.sizeLimit);
      if (faulty_ && files_.sizeLimit >= 0 && offset + size > limit) {
        IoStatus done;
        if (offset < limit) done = inner_->writeAt(offset, data, limit - offset);
        return {files_.writeErrno, done.count};
      }
      return inner_->writeAt(offset, data, size);
    }
    IoStatus append(const void* data, std::size_t size) override {
      if (writeFails()) return {files_.writeErrno, 0};
      if (!faulty_ || files_.failAppends == 0) return inner_->append(data, size);
      --files_.failAppends;
      const IoStatus done = inner_->append(data, std::min(size, files_.appendedBeforeFailure));
      return {files_.appendErrno, done.count};
    }
    IoStatus fileSize(std::uint64_t& size) override { return inner_->fileSize(size); }
    IoStatus truncate(std::uint64_t size) override { return inner_->truncate(size); }
    IoStatus sync() override { return files_.syncs ? inner_->sync() : IoStatus{}; }
    IoStatus checkName(const std::string& name) override { return inner_->checkName(name); }
    IoStatus close() override { return inner_->close(); }

   private:
    bool writeFails() {
      if (!faulty_) return false;
      const long seen = files_.writesSeen++;
      return files_.writesBeforeFailure >= 0 && seen >= files_.writesBeforeFailure;
    }
    std::unique_ptr<FileHandle> inner_;
    FaultyFileSystem& files_;
    bool faulty_;
  };
};

}  // namespace zephranol::testsupport
