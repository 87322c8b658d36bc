// Creating an index file: create with retry, sort the keys, bulk load.
#include "tables/index_creation.h"

#include <vector>

#include "run/core/os_error.h"
#include "tables/index_builder.h"

namespace zephranol {

namespace {
constexpr unsigned kSubCreate = 1006;
constexpr const char* kSubsystem = "DBFNTX";

std::unique_ptr<FileHandle> createWithRetry(ErrorChannel& errors, FileSystem& files,
                                            const std::string& name) {
  RunError e = makeError(kSubsystem, gen::kCreate, kSubCreate, {}, name);
  e.canRetry = true;
  e.canDefault = true;
  while (!errors.endRequested()) {
    int err = 0;
    auto file = files.open(name, OpenMode::CreateExclusive, err);
    if (file) return file;
    e.osCode = dosErrorCode(err);
    if (errors.raiseError(e) != ErrorAction::Retry) return nullptr;
  }
  return nullptr;
}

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

std::unique_ptr<IndexFile> createIndexFile(ErrorChannel& errors, FileSystem& files,
                                           IndexDescription description,
                                           std::uint32_t recordCount,
                                           const KeyCollector& collectKeys,
                                           const IndexBuildOptions& options) {
  auto file = createWithRetry(errors, files, description.fileName);
  if (!file) return nullptr;
  std::uint32_t root = 0;
  if (!buildTree(errors, files, *file, description, recordCount, collectKeys, options, root)) {
    file->close();
    return nullptr;
  }
  return std::make_unique<IndexFile>(errors, std::move(file), std::move(description), root);
}

}  // namespace zephranol
