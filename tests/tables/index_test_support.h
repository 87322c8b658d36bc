// Helpers for the index tests: the shared scratch folder, faulty file
// system and recording handler, and a walk of an index file's tree straight
// from its bytes.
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

#include "core/error_channel.h"
#include "core/file_system.h"
#include "support/faulty_file_system.h"
#include "support/recording_handler.h"
#include "support/scratch_dir.h"
#include "tables/index_page.h"

namespace zephranol::indextest {

using ScratchDir = testsupport::ScratchDir;

inline std::vector<std::uint8_t> fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using FaultyFileSystem = testsupport::FaultyFileSystem;

using RecordingHandler = testsupport::RecordingHandler;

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
