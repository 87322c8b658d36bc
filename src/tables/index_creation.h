// Creating an index file over a table's records: the file is created (an
// existing one replaced), the keys are collected and sorted, the tree is bulk
// loaded and the header written; the result is the open index, ready to be
// the table's active order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "core/value.h"
#include "tables/index_file.h"
#include "tables/index_sorter.h"

namespace zephranol {

// Hands the key value of record `recordNumber` to the build; false stops it.
using KeySink = std::function<bool(std::uint32_t recordNumber, const Value& key)>;
// Gives the key of every record 1 ... N, in record order, to the sink; false
// when collecting failed or the sink stopped it.
using KeyCollector = std::function<bool(const KeySink& sink)>;

struct IndexBuildOptions {
  std::size_t sortAreaBytes = IndexSorter::kDefaultAreaBytes;
  std::string sortFileName;  // empty: the sorter's own, in the working folder
};

// description.fileName carries the extension already. Returns nullptr when
// the index could not be made: the error has been raised (the create error
// 20/1006 with Retry and Default, write errors 24/1011, the sort file's
// errors) or the end of the run was requested.
std::unique_ptr<IndexFile> createIndexFile(ErrorChannel& errors, FileSystem& files,
                                           IndexDescription description,
                                           std::uint32_t recordCount,
                                           const KeyCollector& collectKeys,
                                           const IndexBuildOptions& options = {});

}  // namespace zephranol
