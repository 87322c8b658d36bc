// Reading CSV files and writing their matrix tables.
#include "program/csv_import.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/error_channel.h"
#include "core/shown_input.h"
#include "program/csv_matrix.h"
#include "program/csv_records.h"
#include "core/held_signals.h"
#include "core/whole_file.h"
#include "tables/table_files.h"

namespace zephranol {

namespace {

constexpr std::string_view kTableExtension = ".dbf";

// Bytes read at a time: the file's size, read once, bounds the whole read.
constexpr std::size_t kReadChunk = 1 << 20;

// The CSV file's bytes, read through the file system: a regular file only
// (a directory, a FIFO, a device in its place is refused at once, never
// waited on nor read without end), and no more bytes than it held when it
// was opened.
bool readWholeFile(FileSystem& files, const std::string& name, std::string& bytes,
                   std::string& why) {
  int err = 0;
  std::unique_ptr<FileHandle> file = files.open(name, OpenMode::SharedReadOnly, err);
  if (!file) {
    why = err == EISDIR ? "not a regular file (a folder, a FIFO or a device): --csv reads files"
                        : std::strerror(err);
    return false;
  }
  std::uint64_t size = 0;
  if (const IoStatus st = file->fileSize(size); !st.ok()) {
    why = std::strerror(st.err);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t ask = std::min(kReadChunk, bytes.size() - done);
    const IoStatus st = file->readAt(done, bytes.data() + done, ask);
    if (!st.ok()) {
      why = std::string("read error: ") + std::strerror(st.err);
      return false;
    }
    if (st.count == 0) break;  // shorter than it was: what is there
    done += st.count;
  }
  bytes.resize(done);
  file->close();
  return true;
}

// Writes the table under its temporary name and puts it in place when
// whole; the message of the first failure, or nothing. A table left half
// written is removed, and the earlier one stays as it was.
std::optional<std::string> writeTable(FileSystem& files, const std::string& name,
                                      const MatrixLayout& layout) {
  const std::string part = partName(name);
  const HeldSignals held;
  ErrorChannel errors;
  std::optional<std::string> failure;
  // Nobody is asked: the first failure ends the writing.
  errors.installHandler([&](RunError& e) -> Value {
    if (!failure) failure = formatErrorMessage(e);
    errors.requestEnd(1);
    return false;
  });
  // Whatever already stands at the temporary name and cannot be replaced
  // (a FIFO, a folder) is not this command's to remove.
  const bool partWasThere = files.exists(part);
  std::unique_ptr<Table> table = createTableFile(errors, files, part, layout.fields);
  if (table) {
    for (const std::string& record : layout.records) {
      if (errors.endRequested()) break;
      table->appendFieldBytes(record.data());
    }
    table->close();
  }
  if (!table && !failure) failure = "not created";
  if (!failure) {
    if (const int err = files.rename(part, name); err != 0) {
      failure = err == EWOULDBLOCK ? std::string("in use by another program (a run reading it): "
                                                 "not replaced")
                : err == EISDIR    ? std::string("not a regular file (a folder, a FIFO or a "
                                                 "device): not replaced")
                                   : std::string("cannot be put in place: ") + std::strerror(err);
    }
  }
  // Only a table this command created goes.
  if (failure && (table || !partWasThere)) files.remove(part);
  return failure;
}

// The header cells over the kept columns, as the field names give them.
std::vector<std::string> keptNames(const MatrixLayout& layout) {
  std::vector<std::string> names;
  for (const FieldDesc& f : layout.fields) names.push_back(f.name);
  return names;
}

// The note on a header row that differs from the first file's, or nothing.
std::optional<std::string> headerDifference(const std::vector<std::string>& names,
                                            const std::string& firstCsv,
                                            const std::vector<std::string>& firstNames) {
  const std::size_t common = std::min(names.size(), firstNames.size());
  std::size_t differing = 0;
  std::size_t first = common;
  for (std::size_t i = 0; i < common; ++i) {
    if (names[i] == firstNames[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0 && names.size() == firstNames.size()) return std::nullopt;
  std::string what;
  if (differing > 0) {
    what = "column " + shownInput(names[first]) + " stands where " + firstCsv + " has " +
           shownInput(firstNames[first]);
    if (differing == 2) what += " (and 1 more column differs)";
    if (differing > 2) what += " (and " + std::to_string(differing - 1) + " more columns differ)";
  } else {
    what = std::to_string(names.size()) + " columns of numbers where " + firstCsv + " has " +
           std::to_string(firstNames.size());
  }
  return "its header row differs from " + firstCsv + "'s: " + what +
         "; a run takes the columns by position, not by name, so put them in the same order "
         "in every file";
}

}  // namespace

std::string tableNameFor(const std::string& csvName) {
  const std::size_t slash = csvName.rfind('/');
  const std::size_t dot = csvName.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? csvName.substr(0, dot) : csvName) + std::string(kTableExtension);
}

int convertCsvFiles(FileSystem& files, const std::vector<std::string>& csvNames, bool force,
                    std::ostream& out, std::ostream& err, bool addOne) {
  int status = 0;
  MatrixOptions options;
  options.addOne = addOne;
  // The first file converted: the others' header rows are held against it.
  std::string firstCsv;
  std::vector<std::string> firstNames;
  const auto refuse = [&](const std::string& name, const std::string& why) {
    err << "zephranol: " << name << ": " << why << "\n";
    status = 1;
  };
  for (const std::string& csvName : csvNames) {
    const std::string tableName = tableNameFor(csvName);
    if (tableName == csvName) {
      refuse(csvName, "not a CSV file: its table would replace it");
      continue;
    }
    std::string bytes;
    std::string why;
    if (!readWholeFile(files, csvName, bytes, why)) {
      refuse(csvName, why);
      continue;
    }
    const MatrixPlan plan = planMatrixTable(parseCsv(bytes), options);
    if (!plan.layout) {
      refuse(csvName, plan.refusal);
      continue;
    }
    if (!force && files.exists(tableName)) {
      refuse(tableName, "exists already; --force replaces it");
      continue;
    }
    if (auto failure = writeTable(files, tableName, *plan.layout)) {
      refuse(tableName, *failure);
      continue;
    }
    const MatrixLayout& layout = *plan.layout;
    if (layout.labelsLeftOut) {
      out << csvName << ": column 1";
      if (!layout.labelHeader.empty()) out << " (\"" << shownInput(layout.labelHeader) << "\")";
      out << " holds labels: left out\n";
    }
    if (!layout.rowNameHeader.empty()) {
      out << csvName << ", note: column 1 (\"" << shownInput(layout.rowNameHeader)
          << "\") is headed like row names or numbers but holds numbers, so it is taken as "
             "data, the table's first field; if it names the rows, empty its header cell "
             "(the column is then left out) or delete the column\n";
    }
    const std::vector<std::string> names = keptNames(layout);
    if (firstCsv.empty()) {
      firstCsv = csvName;
      firstNames = names;
    } else if (auto difference = headerDifference(names, firstCsv, firstNames)) {
      out << csvName << ", note: " << *difference << "\n";
    }
    out << tableName << ": " << layout.records.size() << " records of "
        << layout.fields.size() << " numeric fields, from " << csvName
        << (layout.plusOne ? ", every value plus one (--add-one)" : "") << "\n";
  }
  return status;
}

}  // namespace zephranol
