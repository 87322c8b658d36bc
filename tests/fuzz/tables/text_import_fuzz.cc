// Fuzz target: the text line import. Any bytes, taken as a text file and
// appended to a table of one C 254 field, must give exactly the records a
// plain model of the line splitting gives (LF ends a line and takes a CR
// right before it along, a last 0x1A of the file is not data, a trailing
// line end adds no record, lines are cut or padded to 254 bytes), raise no
// error, and leave the text file unchanged.
// The files live in memory, so that the fuzzer spends its time on the import.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "support/memory_file_system.h"
#include "tables/table_slots.h"

namespace {

using namespace zephranol;

constexpr std::size_t kLineLength = 254;
constexpr char kEndMark = 0x1A;
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';

// The lines as the model splits them, before they are cut or padded.
std::vector<std::string_view> modelLines(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == kEndMark) bytes.remove_suffix(1);
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(kLineFeed);
    std::string_view line = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      lines.push_back(line);
      break;
    }
    if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

// The line cut or padded to the record's length, in `out`.
void recordOf(std::string_view line, std::string& out) {
  out.assign(line.substr(0, kLineLength));
  out.resize(kLineLength, ' ');
}

using testsupport::MemoryFileSystem;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem files;
  files.files["input.net"] = input;
  ErrorChannel errors;
  // No bytes of a readable file are an error for the import.
  errors.installHandler([](RunError&) -> Value { std::abort(); });

  const std::vector<std::string_view> expected = modelLines(input);
  std::size_t loaded = 0;
  std::string record;
  {
    TableSlots slots(errors, files);
    FieldDesc line;
    line.name = "LINE";
    line.type = 'C';
    line.length = kLineLength;
    if (!slots.createTable("line", {line}, AfterCreate::KeepOpen)) std::abort();
    if (!slots.appendTextLines("input.net")) std::abort();
    slots.forEachRecord([&] {
      const Value v = slots.getField(1);
      const std::string* text = std::get_if<std::string>(&v);
      if (text == nullptr || loaded >= expected.size()) std::abort();
      recordOf(expected[loaded++], record);
      if (*text != record) std::abort();
    });
    slots.closeAllTables();
  }
  if (loaded != expected.size()) std::abort();
  if (files.files["input.net"] != input) std::abort();
  return 0;
}
