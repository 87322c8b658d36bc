// An output written under a temporary name and renamed into place.
#include "core/whole_file.h"

#include <cstring>
#include <memory>

#include "core/held_signals.h"

namespace zephranol {

std::string partName(const std::string& name) { return name + ".part"; }

std::optional<std::string> writeFileWhole(FileSystem& files, const std::string& name,
                                          std::string_view bytes) {
  return writeFilesWhole(files, {{name, std::string(bytes)}});
}

std::optional<std::string> writeFilesWhole(FileSystem& files,
                                           const std::vector<OutputFile>& outputs) {
  const HeldSignals held;
  std::size_t written = 0;  // outputs whose temporary file is there
  std::size_t renamed = 0;
  const auto failed = [&](const std::string& name, const char* what, int err) {
    for (std::size_t i = renamed; i < written; ++i) files.remove(partName(outputs[i].name));
    return name + " cannot be " + what + ": " + std::strerror(err);
  };
  for (const OutputFile& output : outputs) {
    const std::string part = partName(output.name);
    int err = 0;
    std::unique_ptr<FileHandle> file = files.open(part, OpenMode::CreateOrReplace, err);
    // What stands at the temporary name and could not be replaced is not ours.
    if (!file) return failed(output.name, "created", err);
    ++written;
    IoStatus status = file->writeAt(0, output.bytes.data(), output.bytes.size());
    const IoStatus closed = file->close();
    if (status.ok()) status = closed;
    if (!status.ok()) return failed(output.name, "written", status.err);
  }
  for (const OutputFile& output : outputs) {
    if (const int err = files.rename(partName(output.name), output.name); err != 0) {
      return failed(output.name, "put in place", err);
    }
    ++renamed;
  }
  return std::nullopt;
}

}  // namespace zephranol
