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

#include "core/error_channel.h"
#include "core/file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_bytes.h"
#include "support/recording_handler.h"
#include "support/scratch_dir.h"
#include "tables/table_slots.h"

namespace zephranol::tabletest {

using ScratchDir = testsupport::ScratchDir;

using testsupport::readBytes;
using testsupport::writeBytes;

using RecordingHandler = testsupport::RecordingHandler;
using FaultyFileSystem = testsupport::FaultyFileSystem;

// A scratch directory, an error channel with a recording handler, and slots
// on the real file system.
class TableFixture : public ::testing::Test {
 protected:
  TableFixture() : handler(errors), slots(errors, posixFileSystem()) {}

  std::string path(const std::string& name) const { return dir.file(name); }

  // Creates `name` with fields given as (name, type, length, decimals).
  void createTable(const std::string& name, std::vector<FieldDesc> fields) {
    ASSERT_TRUE(slots.createTable(path(name), fields, AfterCreate::KeepOpen));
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
