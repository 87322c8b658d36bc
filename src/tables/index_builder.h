// IndexBuilder: writes the tree of an index file from entries that arrive in
// key order (bulk load). One open page per level, leaves at level 0; a full
// page is stored when the next entry comes and that entry goes up a level as
// the separator. Pages take the next free block on their first store, so the
// file holds them in first-store order with the root last. At the end the
// pages on the rightmost path that came out short are evened out with their
// left neighbours, and the header is written last.
//
// Pages are collected and written in batches of consecutive blocks. A failed
// write raises the write error 24/1011 for the index file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "tables/index_key.h"
#include "tables/index_page.h"

namespace zephranol {

inline constexpr std::size_t kPagesPerWrite = 64;

class IndexBuilder {
 public:
  IndexBuilder(ErrorChannel& errors, FileHandle& file, std::string fileName,
               const IndexKeyFormat& format, std::string keyText);

  // Cuts the file to its header block. False on failure (error raised).
  bool start();
  // REQUIRES: entries in key order, ties by ascending record number.
  bool add(const std::uint8_t* key, std::uint32_t recordNumber);
  // Stores the open pages, evens out the rightmost path and writes the
  // header. False on failure (error raised).
  bool finish();

  const IndexGeometry& geometry() const { return geometry_; }
  std::uint32_t rootOffset() const { return root_; }

 private:
  std::uint32_t store(const IndexPage& page);
  bool flush();
  bool readPage(std::uint32_t offset, IndexPage& page);
  bool evenOutRightmostPath();
  bool writeBlock(std::uint64_t offset, const void* data, std::size_t size);
  void raiseWriteError(int err);

  ErrorChannel& errors_;
  FileHandle& file_;
  std::string fileName_;
  IndexKeyFormat format_;
  std::string keyText_;
  IndexGeometry geometry_;

  std::vector<IndexPage> levels_;  // the open page of each level
  std::uint32_t nextFree_ = kIndexBlockSize;
  std::uint32_t root_ = 0;
  std::uint16_t version_ = 0;
  bool shortPageBelowRoot_ = false;

  std::vector<std::uint8_t> batch_;
  std::uint64_t batchStart_ = kIndexBlockSize;
  bool failed_ = false;
};

}  // namespace zephranol
