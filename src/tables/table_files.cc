// Opening and creating table files.
#include "tables/table_files.h"

#include <cerrno>

#include "core/file_errors.h"
#include "core/os_error.h"
#include "tables/dbfntx_errors.h"

namespace zephranol {

namespace {

// Turns a file name into an open Table, either from an existing file or by writing a new, empty
// one. Opening has two stages, each with its own retry loop: getting an exclusive handle, then
// reading the layout through that handle. Creating checks the size limits, writes header and
// descriptors, and builds the Table from the same values. Until a Table takes over the handle, the
// function that opened it has to close it on failure.
constexpr std::size_t kMaxSlotNameLength = 63;

std::size_t namePartStart(std::string_view name) {
  // A slash, a backslash or a colon ends the directory part, whichever comes last: in "C:items"
  // the name part starts at 2, and in plain "items" at 0.
  const std::size_t slash = name.find_last_of("/\\:");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// What reading a layout gave: a table, or the error to raise.
struct LayoutAttempt {
  std::unique_ptr<Table> table;
  RunError error;
};

LayoutAttempt readLayout(ErrorChannel& errors, std::unique_ptr<FileHandle>& file,
                         const std::string& fileName) {
  LayoutAttempt attempt;
  // Moves attempt out as it returns, so it may only be used as the operand of a return. A retry
  // builds a fresh attempt.
  auto fail = [&](unsigned genCode, unsigned subCode, int err, bool retry) {
    attempt.error = fileError(dbfntx::kLabel, genCode, subCode, fileName, err);
    attempt.error.canRetry = retry;
    attempt.error.canDefault = true;
    return std::move(attempt);
  };
  HeaderBytes header{};
  IoStatus s = file->readAt(0, header.data(), header.size());
  if (!s.ok()) return fail(gen::kRead, dbfntx::kRead, s.err, true);
  // A header cut short counts as a read error with no system code, while a descriptor block cut
  // short is reported as corruption.
  if (s.count < header.size()) return fail(gen::kRead, dbfntx::kRead, 0, true);
  if (!isAcceptedVersion(header[0])) return fail(gen::kCorruption, dbfntx::kCorruption, 0, true);

  const std::uint32_t headerLength = storedHeaderLength(header);
  // Sized by the header length stored in the file: 98 leaves room for (98 - 32) / 32 = 2 slots, so
  // 64 bytes are read.
  std::vector<std::uint8_t> slots(descriptorSlotCount(headerLength) * kDescriptorSize);
  s = file->readAt(kHeaderSize, slots.data(), slots.size());
  if (!s.ok()) return fail(gen::kRead, dbfntx::kRead, s.err, true);
  if (s.count < slots.size()) return fail(gen::kCorruption, dbfntx::kCorruption, 0, true);

  DecodedLayout layout = decodeDescriptors(slots);
  // The one failure here that does not offer Retry.
  if (layout.fault != LayoutFault::None) return fail(gen::kCorruption, dbfntx::kCorruption, 0, false);

  std::uint64_t size = 0;
  s = file->fileSize(size);
  if (!s.ok()) return fail(gen::kRead, dbfntx::kRead, s.err, true);
  const std::uint32_t count = recordCountFor(size, headerLength, layout.recordLength);
  // The handle changes owner only here, after the last check that can fail. Before that it remains
  // with the caller, which can call again with the same open file.
  attempt.table = std::make_unique<Table>(errors, std::move(file), fileName, header,
                                          headerLength, std::move(layout.fields), count);
  return attempt;
}

// The open refused for want of write access: a file the user may only read
// (another owner's, mode 444) or one on a read-only mount.
bool deniedWriting(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Opens a table exclusively, for reading and writing when the file allows
// it and for reading alone otherwise, so that any table the user can read
// can be read. The lock is the same either way: no other copy of the
// program writes a table while this run reads it.
std::unique_ptr<FileHandle> openExclusively(FileSystem& files, const std::string& fileName,
                                            NameMatch match, FoundNames* found, int& err,
                                            bool& readOnly) {
  readOnly = false;
  if (auto file = openMatching(files, fileName, OpenMode::ExclusiveReadWrite, match, err, found)) {
    return file;
  }
  // Only a refusal of write access leads to a second attempt. After other failures, such as a
  // missing file, err keeps the first attempt's code for the error report.
  if (!deniedWriting(err)) return nullptr;
  auto file = openMatching(files, fileName, OpenMode::ExclusiveReadOnly, match, err, found);
  readOnly = file != nullptr;
  return file;
}

}  // namespace

std::string withDefaultExtension(const std::string& name, std::string_view extension) {
  // The search starts at the name part, so a dot in a directory does not count: "data.old/items"
  // becomes "data.old/items.dbf". A final dot, as in "items.", does count and nothing is added.
  if (name.find('.', namePartStart(name)) != std::string::npos) return name;
  return name + std::string(extension);
}

std::string slotNameFor(std::string_view fileName) {
  std::string_view part = fileName.substr(namePartStart(fileName));
  // Only the last extension goes: "a.b.dbf" gives "A.B". A name such as ".dbf" gives an empty
  // result, which isValidSlotName later refuses.
  const std::size_t dot = part.find_last_of('.');
  if (dot != std::string_view::npos) part = part.substr(0, dot);
  std::string name(part);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() > kMaxSlotNameLength) name.resize(kMaxSlotNameLength);
  return name;
}

std::unique_ptr<Table> openTableFile(ErrorChannel& errors, FileSystem& files,
                                     const std::string& fileName, NameMatch match,
                                     FoundNames* found) {
  RunError openError = fileError(dbfntx::kLabel, gen::kOpen, dbfntx::kOpen, fileName);
  openError.canRetry = true;
  openError.canDefault = true;
  bool readOnly = false;
  std::unique_ptr<FileHandle> file;
  for (;;) {
    int err = 0;
    file = openExclusively(files, fileName, match, found, err, readOnly);
    if (file) break;
    // The same error object serves each attempt; only the system code is renewed.
    openError.osCode = dosErrorCode(err);
    if (errors.raiseError(openError) != ErrorAction::Retry) return nullptr;
  }
  // The layout is read again on Retry, with the same file held open.
  std::uint16_t tries = 0;
  for (;;) {
    LayoutAttempt attempt = readLayout(errors, file, fileName);
    if (attempt.table) {
      if (readOnly) attempt.table->markReadOnly();
      return std::move(attempt.table);
    }
    // readLayout makes a new error each time, so the count of tries is carried over by hand from
    // one raise to the next.
    attempt.error.tries = tries;
    const ErrorAction action = errors.raiseError(attempt.error);
    tries = attempt.error.tries;
    if (action != ErrorAction::Retry) {
      // No Table has taken the handle on this path, so it is closed here.
      file->close();
      return nullptr;
    }
  }
}

std::unique_ptr<Table> createTableFile(ErrorChannel& errors, FileSystem& files,
                                       const std::string& fileName,
                                       std::span<const FieldDesc> fields) {
  // Checked before the open, which replaces an existing file. 2046 fields need 32 * 2046 + 1 =
  // 65473 bytes and pass; 2047 need 65505 and are refused.
  if (kDescriptorSize * fields.size() + 1 > kMaxDescriptorBytes) {
    RunError e = fileError(dbfntx::kLabel, gen::kCreate, dbfntx::kDataWidth, fileName);
    errors.raiseError(e);
    return nullptr;
  }
  std::unique_ptr<FileHandle> file =
      openWithRetry(errors, files, fileName, OpenMode::CreateOrReplace,
                    fileError(dbfntx::kLabel, gen::kCreate, dbfntx::kCreate, fileName));
  if (!file) return nullptr;

  std::vector<FieldDesc> stored(fields.begin(), fields.end());
  // The Table gets the names just as the descriptors will store them, so "customer_name" is
  // "CUSTOMER_N" at once and not only after the file is reopened.
  for (FieldDesc& f : stored) {
    if (f.name.size() > kMaxStoredNameLength) f.name.resize(kMaxStoredNameLength);
    for (char& c : f.name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  // Offsets in the caller's list are ignored and worked out anew from the lengths.
  assignOffsets(stored);
  const std::uint64_t recordLength = recordLengthFor(stored);
  if (recordLength > kMaxRecordLength) {
    file->close();
    RunError e = fileError(dbfntx::kLabel, gen::kCreate, dbfntx::kDataWidth, fileName);
    errors.raiseError(e);
    return nullptr;
  }

  const std::uint32_t headerLength = headerLengthFor(stored.size());
  const HeaderBytes header =
      newHeader(todayDate(), headerLength, static_cast<std::uint32_t>(recordLength));
  const std::vector<std::uint8_t> descriptors = encodeDescriptors(stored);
  IoStatus s = file->writeAt(0, header.data(), header.size());
  // Written only if the header went through, so s holds the first failure for the report below.
  if (s.ok()) s = file->writeAt(kHeaderSize, descriptors.data(), descriptors.size());
  if (!s.ok()) {
    file->close();
    RunError e = fileError(dbfntx::kLabel, gen::kWrite, dbfntx::kWrite, fileName, s.err);
    errors.raiseError(e);
    return nullptr;
  }
  auto table = std::make_unique<Table>(errors, std::move(file), fileName, header, headerLength,
                                       std::move(stored), 0);
  table->noteWritten();
  return table;
}

}  // namespace zephranol
