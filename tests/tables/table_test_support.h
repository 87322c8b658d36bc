// Shared fixtures of the table engine tests: a scratch directory, an error
// handler that records what was raised and answers as told, and a file
// system that can be made to fail.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/core/error_channel.h"
#include "run/core/file_system.h"
#include "tables/table_slots.h"

namespace zephranol::tabletest {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tables-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string readBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Records every raised error. Errors that allow Default are answered with
// Default, those that allow only Retry end the run, and the rest (Quit only)
// end the run as the Quit choice does.
class RecordingHandler {
 public:
  explicit RecordingHandler(ErrorChannel& errors) : errors_(errors) {
    errors.installHandler([this](RunError& e) -> Value {
      raised.push_back(e);
      if (answer) return answer(e);
      if (auto silent = silentAnswer(e)) return *silent;
      if (e.canDefault) return false;
      errors_.requestEnd(1);
      return false;
    });
  }
  std::vector<RunError> raised;
  // Overrides the answer when set.
  std::function<Value(RunError&)> answer;

 private:
  ErrorChannel& errors_;
};

// Passes everything to the real file system, except that writes (and
// appends) fail with `writeErrno` once `writesBeforeFailure` of them have
// succeeded, while failing is on.
class FaultyFileSystem final : public FileSystem {
 public:
  int writeErrno = ENOSPC;
  long writesBeforeFailure = -1;  // negative: never fail
  long writesSeen = 0;

  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    auto inner = posixFileSystem().open(name, mode, err);
    if (!inner) return nullptr;
    return std::make_unique<Handle>(std::move(inner), *this);
  }
  int remove(const std::string& name) override { return posixFileSystem().remove(name); }
  bool exists(const std::string& name) override { return posixFileSystem().exists(name); }

 private:
  class Handle final : public FileHandle {
   public:
    Handle(std::unique_ptr<FileHandle> inner, FaultyFileSystem& fs)
        : inner_(std::move(inner)), fs_(fs) {}
    IoStatus readAt(std::uint64_t o, void* d, std::size_t s) override { return inner_->readAt(o, d, s); }
    IoStatus writeAt(std::uint64_t o, const void* d, std::size_t s) override {
      if (fails()) return {fs_.writeErrno, 0};
      return inner_->writeAt(o, d, s);
    }
    IoStatus append(const void* d, std::size_t s) override {
      if (fails()) return {fs_.writeErrno, 0};
      return inner_->append(d, s);
    }
    IoStatus fileSize(std::uint64_t& s) override { return inner_->fileSize(s); }
    IoStatus truncate(std::uint64_t s) override { return inner_->truncate(s); }
    IoStatus sync() override { return inner_->sync(); }
    IoStatus close() override { return inner_->close(); }

   private:
    bool fails() {
      const long seen = fs_.writesSeen++;
      return fs_.writesBeforeFailure >= 0 && seen >= fs_.writesBeforeFailure;
    }
    std::unique_ptr<FileHandle> inner_;
    FaultyFileSystem& fs_;
  };
};

// A scratch directory, an error channel with a recording handler, and slots
// on the real file system.
class TableFixture : public ::testing::Test {
 protected:
  TableFixture() : handler(errors), slots(errors, posixFileSystem()) {}

  std::string path(const std::string& name) const { return dir.file(name); }

  // Creates `name` with fields given as (name, type, length, decimals).
  void createTable(const std::string& name, std::vector<FieldDesc> fields) {
    ASSERT_TRUE(slots.createTable(path(name), fields, true));
  }

  ScratchDir dir;
  ErrorChannel errors;
  RecordingHandler handler;
  TableSlots slots;
};

inline FieldDesc field(std::string name, char type, std::uint32_t length,
                       std::uint8_t decimals = 0) {
  FieldDesc f;
  f.name = std::move(name);
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  return f;
}

inline Value number(double v) { return NumValue::dbl(v, 10, 2); }
inline Value integer(std::int32_t v) { return NumValue::int32(v); }
inline Value text(std::string s) { return Value{std::move(s)}; }

inline std::string textOf(const Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s ? *s : std::string("<not text>");
}

inline double numberOf(const Value& v) {
  const auto* n = std::get_if<NumValue>(&v);
  return n ? n->asDouble() : -999999.0;
}

}  // namespace zephranol::tabletest
