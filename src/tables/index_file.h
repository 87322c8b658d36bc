// IndexFile: an open index file as the active order of a table. It walks the
// tree in key order (ties by record number) through the pages' item offsets,
// keeping the path from the root to the current entry, and finds an entry
// again by its key and record number when the cursor was moved by number.
// Damaged pages that would make a walk go round in circles (a child that
// leads back up the tree, an entry that does not follow the one before it)
// are a corruption error, so every walk ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "tables/active_order.h"
#include "tables/index_key.h"
#include "tables/index_page.h"

namespace zephranol {

struct IndexDescription {
  std::string fileName;
  std::string keyText;
  std::function<Value()> keyFunction;
  IndexKeyFormat format;
};

class IndexFile final : public ActiveOrder {
 public:
  IndexFile(ErrorChannel& errors, std::unique_ptr<FileHandle> file,
            IndexDescription description, std::uint32_t rootOffset);
  ~IndexFile() override;
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  std::uint32_t first() override;
  std::uint32_t next() override;
  bool hasCurrent() const override { return known_; }
  void forgetCurrent() override { known_ = false; }
  void seek(const Value& key, std::uint32_t recordNumber) override;
  const std::function<Value()>& keyFunction() const override {
    return description_.keyFunction;
  }
  const std::string& fileName() const override { return description_.fileName; }
  void close() override;

  const IndexGeometry& geometry() const { return geometry_; }
  std::uint32_t rootOffset() const { return root_; }
  // Every entry's record number in key order (a whole walk).
  std::vector<std::uint32_t> recordNumbersInOrder();

 private:
  struct Frame {
    std::uint32_t page;
    std::uint16_t slot;  // the child descended into, and the key visited after it
  };

  // The page at offset, or nullptr after raising a read or corruption error.
  // Valid until the next call.
  const IndexPage* page(std::uint32_t offset);
  // Raises "Corruption error" for the index file.
  void raiseCorruption();
  bool descendLeftmost(std::uint32_t offset);
  // Moves up from a finished child to the next key to visit; false past the
  // last entry.
  bool settle();
  std::uint32_t currentRecord();
  std::uint32_t lose();

  ErrorChannel& errors_;
  std::unique_ptr<FileHandle> file_;
  IndexDescription description_;
  IndexGeometry geometry_;
  std::uint32_t root_;

  std::unordered_map<std::uint32_t, IndexPage> pages_;
  std::vector<Frame> path_;
  std::vector<std::uint8_t> seekKey_;
  std::vector<std::uint8_t> leftKey_;
  bool known_ = false;
  // After a seek that found no exact entry: the path stands on the next
  // entry, which next() returns without advancing.
  bool onSuccessor_ = false;
};

}  // namespace zephranol
