// Appending the lines of a text file as records of the current table.
#include "run/core/os_error.h"
#include "tables/table.h"
#include "tables/table_files.h"
#include "tables/table_slots.h"
#include "tables/text_line_reader.h"

namespace zephranol {

namespace {
constexpr unsigned kOpenSubCode = 1001;
constexpr unsigned kReadSubCode = 1010;
}  // namespace

bool TableSlots::appendTextLines(const std::string& fileName) {
  if (errors_.endRequested()) return false;
  TraceScope scope(errors_.trace(), "APPENDTEXTLINES");
  Table* table = requireTable("APPENDTEXTLINES");
  if (table == nullptr) return false;
  const std::string name = withDefaultExtension(fileName, ".txt");

  RunError openError = makeError("SDF", gen::kOpen, kOpenSubCode, {}, name);
  openError.canRetry = true;
  openError.canDefault = true;
  std::unique_ptr<FileHandle> file;
  for (;;) {
    int err = 0;
    file = files_.open(name, OpenMode::SharedReadOnly, err);
    if (file) break;
    openError.osCode = dosErrorCode(err);
    if (errors_.raiseError(openError) != ErrorAction::Retry) return false;
  }

  // Lines go into the records as raw bytes over the fields, behind a live
  // deletion flag: nothing is decoded or converted.
  TextLineReader reader(*file, table->recordLength() - 1, [this] {
    errors_.pollCancel();
    return !errors_.endRequested();
  });
  while (!errors_.endRequested()) {
    errors_.pollCancel();
    std::optional<std::string> line = reader.nextLine();
    if (!line) break;
    table->appendFieldBytes(line->data());
  }
  file->close();
  if (!reader.status().ok()) {
    RunError e = makeError("SDF", gen::kRead, kReadSubCode, {}, name,
                           dosErrorCode(reader.status().err));
    errors_.raiseError(e);
    return false;
  }
  return true;
}

}  // namespace zephranol
