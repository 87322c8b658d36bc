// Writing an output of a command whole or not at all: the bytes go to a
// file of a temporary name in the same folder ("NAME.part"), which is given
// the output's name only once it is written and closed. A reader of the
// output (a browser, a spreadsheet, a run) never sees it half written, and
// a failure leaves the earlier output as it was. The ending signals wait
// meanwhile (held_signals.h): one that comes during the writing ends the
// command once the output is in place or its temporary file removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

// The temporary name the output is written under.
std::string partName(const std::string& name);

// Nothing when `name` holds `bytes`; else what went wrong, naming `name`
// ("historiograph.svg cannot be written: No space left on device"), with
// the temporary file removed.
std::optional<std::string> writeFileWhole(FileSystem& files, const std::string& name,
                                          std::string_view bytes);

struct OutputFile {
  std::string name;
  std::string bytes;
};

// Several outputs that belong together (histcite.net and papers.csv): all
// are written under their temporary names before any is renamed, so that a
// failure in writing leaves every earlier output as it was; on a failure
// the temporary files not yet renamed are removed.
std::optional<std::string> writeFilesWhole(FileSystem& files,
                                           const std::vector<OutputFile>& outputs);

}  // namespace zephranol
