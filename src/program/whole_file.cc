// An output written under a temporary name and renamed into place.
#include "program/whole_file.h"

#include <cstring>

#include "program/held_signals.h"

namespace zephranol {

std::string partName(const std::string& name) { return name + ".part"; }

std::optional<std::string> writeFileWhole(FileSystem& files, const std::string& name,
                                          std::string_view bytes) {
  const std::string part = partName(name);
  const HeldSignals held;
  const auto failed = [&](const char* what, int err) {
    files.remove(part);
    return name + " cannot be " + what + ": " + std::strerror(err);
  };
  int err = 0;
  std::unique_ptr<FileHandle> file = files.open(part, OpenMode::CreateOrReplace, err);
  // What stands at the temporary name and could not be replaced is not ours.
  if (!file) return name + " cannot be created: " + std::strerror(err);
  IoStatus status = file->writeAt(0, bytes.data(), bytes.size());
  const IoStatus closed = file->close();
  if (status.ok()) status = closed;
  if (!status.ok()) return failed("written", status.err);
  if (const int renamed = files.rename(part, name); renamed != 0) {
    return failed("put in place", renamed);
  }
  return std::nullopt;
}

}  // namespace zephranol
