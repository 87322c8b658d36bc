// Reading CSV files and writing their matrix tables.
#include "program/csv_import.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/error_channel.h"
#include "program/csv_matrix.h"
#include "program/csv_records.h"
#include "tables/table_files.h"

namespace zephranol {

namespace {

constexpr std::string_view kTableExtension = ".dbf";

bool readWholeFile(const std::string& name, std::string& bytes, std::string& why) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = "read error";
    return false;
  }
  return true;
}

// Writes the table; the message of the first failure, or nothing. A table
// left half written is removed.
std::optional<std::string> writeTable(FileSystem& files, const std::string& name,
                                      const MatrixLayout& layout) {
  ErrorChannel errors;
  std::optional<std::string> failure;
  // Nobody is asked: the first failure ends the writing.
  errors.installHandler([&](RunError& e) -> Value {
    if (!failure) failure = formatErrorMessage(e);
    errors.requestEnd(1);
    return false;
  });
  std::unique_ptr<Table> table = createTableFile(errors, files, name, layout.fields);
  if (table) {
    for (const std::string& record : layout.records) {
      if (errors.endRequested()) break;
      table->appendFieldBytes(record.data());
    }
    table->close();
  }
  if (!table && !failure) failure = "not created";
  if (failure) files.remove(name);
  return failure;
}

}  // namespace

std::string tableNameFor(const std::string& csvName) {
  const std::size_t slash = csvName.rfind('/');
  const std::size_t dot = csvName.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? csvName.substr(0, dot) : csvName) + std::string(kTableExtension);
}

int convertCsvFiles(FileSystem& files, const std::vector<std::string>& csvNames, bool force,
                    std::ostream& out, std::ostream& err) {
  int status = 0;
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
    if (!readWholeFile(csvName, bytes, why)) {
      refuse(csvName, why);
      continue;
    }
    const MatrixPlan plan = planMatrixTable(parseCsv(bytes));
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
      if (!layout.labelHeader.empty()) out << " (\"" << layout.labelHeader << "\")";
      out << " holds labels: left out\n";
    }
    out << tableName << ": " << layout.records.size() << " records of "
        << layout.fields.size() << " numeric fields, from " << csvName << "\n";
  }
  return status;
}

}  // namespace zephranol
