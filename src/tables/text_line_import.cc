// Appending the lines of a text file as records of the current table.
#include "core/file_errors.h"
#include "tables/sdf_errors.h"
#include "tables/table.h"
#include "tables/table_files.h"
#include "tables/table_slots.h"
#include "tables/text_line_reader.h"

namespace zephranol {

bool TableSlots::appendTextLines(const std::string& fileName, NameMatch match) {
  const Operation op(*this, "APPENDTEXTLINES", Needs::Table);
  Table* table = op.table();
  if (table == nullptr) return false;
  const std::string name = withDefaultExtension(fileName, ".txt");

  std::unique_ptr<FileHandle> file =
      openWithRetry(errors_, files_, name, OpenMode::SharedReadOnly,
                    fileError(sdf::kLabel, gen::kOpen, sdf::kOpen, name), match, &foundNames_);
  if (!file) return false;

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
    RunError e = fileError(sdf::kLabel, gen::kRead, sdf::kRead, name, reader.status().err);
    errors_.raiseError(e);
    return false;
  }
  return true;
}

}  // namespace zephranol
