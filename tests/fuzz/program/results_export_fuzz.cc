// Fuzz target: zephranol --export on any bytes. The input, split at NUL NUL
// pairs, becomes hist2.txt, arcvals1.txt and arcvals2.txt in a folder held
// in memory; the export must end with status 0 or 1, change none of them,
// and, when it writes its files, write valid UTF-8 with one CSV row per arc.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "console/label_text.h"
#include "program/results_export.h"
#include "support/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephranol;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testsupport::MemoryFileSystem fs;
  for (const char* name : {"hist2.txt", "arcvals1.txt", "arcvals2.txt"}) {
    const std::size_t split = bytes.find(std::string_view("\0\0", 2));
    fs.files[name] = std::string(bytes.substr(0, split));
    bytes = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 2);
  }
  const auto before = fs.files;
  std::ostringstream out, err;
  const int status = exportResults(fs, out, err);
  if (status != 0 && status != 1) std::abort();
  for (const auto& [name, content] : before) {
    if (fs.files[name] != content) std::abort();
  }
  if (status == 1) {
    if (fs.files.count("citations.csv") || err.str().empty()) std::abort();
    return 0;
  }
  const std::string& csv = fs.files["citations.csv"];
  const std::string& graphml = fs.files["citations.graphml"];
  if (!isValidUtf8(csv) || !isValidUtf8(graphml)) std::abort();
  const std::string arcs = out.str().substr(out.str().find(": ") + 2);
  const long rows = std::stol(arcs);
  // Rows end with CR LF; a CR LF inside a quoted label cannot occur, as
  // labels come from single lines.
  std::size_t breaks = 0;
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
    ++breaks;
  }
  if (breaks != static_cast<std::size_t>(rows) + 1) std::abort();
  return 0;
}
