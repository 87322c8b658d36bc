// Creating an index file: create with retry, sort the keys, bulk load.
#include "tables/index_creation.h"

#include <vector>

#include "core/file_errors.h"
#include "tables/dbfntx_errors.h"
#include "tables/index_builder.h"

namespace zephranol {

namespace {

// Collects the keys, sorts them and loads them into the tree, in that order, because IndexBuilder
// needs sorted input. Each key is encoded into one reused buffer and passed to the sorter with its
// record number. A requested end of the run stops both the collecting and the loading loop. Since
// next returns false after a failure as well as at the end, failed is checked before the tree is
// finished. The root offset is set only on full success.
bool buildTree(ErrorChannel& errors, FileSystem& files, FileHandle& file,
               const IndexDescription& description, std::uint32_t recordCount,
               const KeyCollector& collectKeys, const IndexBuildOptions& options,
               std::uint32_t& root) {
  IndexBuilder builder(errors, file, description.fileName, description.format,
                       description.keyText);
  if (!builder.start()) return false;
  IndexSorter sorter(errors, files, description.format.length, recordCount,
                     options.sortAreaBytes, options.sortFileName);
  std::vector<std::uint8_t> key(description.format.length);
  const bool collected = collectKeys([&](std::uint32_t recordNumber, const Value& value) {
    encodeKey(value, description.format, key.data());
    errors.pollCancel();
    return sorter.add(key.data(), recordNumber) && !errors.endRequested();
  });
  if (!collected || errors.endRequested() || !sorter.finish()) return false;
  SortedEntry entry;
  while (sorter.next(entry)) {
    errors.pollCancel();
    if (errors.endRequested() || !builder.add(entry.key, entry.recordNumber)) return false;
  }
  if (sorter.failed() || !builder.finish()) return false;
  root = builder.rootOffset();
  return true;
}

}  // namespace

// Returns the open index only after the whole tree and its header have been written. A failed
// build closes the file and gives nullptr.
std::unique_ptr<IndexFile> createIndexFile(ErrorChannel& errors, FileSystem& files,
                                           IndexDescription description,
                                           std::uint32_t recordCount,
                                           const KeyCollector& collectKeys,
                                           const IndexBuildOptions& options) {
  // Checked before opening, since CreateOrReplace would already have replaced an existing index.
  if (errors.endRequested()) return nullptr;
  auto file = openWithRetry(errors, files, description.fileName, OpenMode::CreateOrReplace,
                            fileError(dbfntx::kLabel, gen::kCreate, dbfntx::kCreateIndex,
                                      description.fileName));
  if (!file) return nullptr;
  std::uint32_t root = 0;
  if (!buildTree(errors, files, *file, description, recordCount, collectKeys, options, root)) {
    file->close();
    return nullptr;
  }
  // Built whole: an index removed or replaced under its name meanwhile would
  // leave the old one there to be read with the new table.
  confirmFileName(errors, *file, description.fileName,
                  fileError(dbfntx::kLabel, gen::kWrite, dbfntx::kWrite, description.fileName));
  // The description is moved only here, because the calls above still need its file name. The new
  // IndexFile takes over the open handle and starts from the root the build reported.
  return std::make_unique<IndexFile>(errors, std::move(file), std::move(description), root);
}

}  // namespace zephranol
