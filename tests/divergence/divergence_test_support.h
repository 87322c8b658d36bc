// Fixtures of the divergence tests: a run in a scratch directory (the
// working directory while it lives), matrices written through the table
// engine, an error handler that records every error and answers as told,
// and readers for the cells of the tables the phases leave.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "context/run_context.h"
#include "support/file_bytes.h"
#include "support/quiet_console_backend.h"
#include "support/recording_run.h"
#include "support/scratch_dir.h"
#include "tables/table_format.h"

namespace zephranol::divergencetest {

using ScratchDir = testsupport::WorkingScratchDir;

using testsupport::readBytes;

// A cell of a matrix as the test writes it: a number or a text.
using Cell = std::variant<double, std::string>;

struct Column {
  char type = 'N';
  int length = 10;
  int decimals = 0;
};

// One run's services with a recording handler, on a console nobody looks
// at and files that are never forced to disk.
class TestRun : public testsupport::RecordingRun<QuietConsoleBackend> {
 public:
  TestRun() { files.syncs = false; }
  // A run with `threads` computing threads, whatever the environment says.
  explicit TestRun(unsigned threads) : RecordingRun(withThreads(threads)) { files.syncs = false; }

  void answers(std::optional<Value> matrices, std::optional<Value> rows,
               std::optional<Value> cols) {
    if (matrices) ctx.vars.assign("VMATRIX", *matrices);
    if (rows) ctx.vars.assign("VROW", *rows);
    if (cols) ctx.vars.assign("VCOL", *cols);
  }

  // Writes Matr<n>.dbf with the given columns and rows of cells; the
  // columns are named F1, F2 ... unless `names` gives a name.
  void writeMatrix(int n, const std::vector<Column>& columns,
                   const std::vector<std::vector<Cell>>& rows,
                   const std::vector<std::string>& names = {}) {
    std::vector<FieldDesc> fields;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      FieldDesc f;
      if (i < names.size() && !names[i].empty()) {
        f.name = names[i];
      } else {
        f.name = "F";
        f.name += std::to_string(i + 1);
      }
      f.type = columns[i].type;
      f.length = static_cast<std::uint32_t>(columns[i].length);
      f.decimals = static_cast<std::uint8_t>(columns[i].decimals);
      fields.push_back(f);
    }
    const int slot = ctx.tables.currentSlot();
    ctx.tables.selectSlot(9);
    std::string name = "Matr";
    name += std::to_string(n);
    name += ".dbf";
    ctx.tables.createTable(name, fields, AfterCreate::KeepOpen);
    for (const auto& row : rows) {
      ctx.tables.appendBlank();
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (const double* d = std::get_if<double>(&row[i])) {
          ctx.tables.putField(static_cast<int>(i) + 1,
                              columns[i].decimals > 0 || *d != static_cast<std::int32_t>(*d)
                                  ? Value{NumValue::dbl(*d, 10, static_cast<std::uint16_t>(columns[i].decimals))}
                                  : Value{NumValue::int32(static_cast<std::int32_t>(*d))});
        } else {
          ctx.tables.putField(static_cast<int>(i) + 1, Value{std::get<std::string>(row[i])});
        }
      }
    }
    ctx.tables.closeTable();
    ctx.tables.selectSlot(static_cast<long long>(slot));
  }

  // A matrix of numeric fields N <length>.<decimals>.
  void writeNumbers(int n, const std::vector<std::vector<double>>& rows, int length = 10,
                    int decimals = 0) {
    std::vector<Column> columns(rows.empty() ? 0 : rows[0].size(), Column{'N', length, decimals});
    std::vector<std::vector<Cell>> cells;
    for (const auto& row : rows) cells.emplace_back(row.begin(), row.end());
    writeMatrix(n, columns, cells);
  }

 private:
  static testsupport::WithSettings withThreads(unsigned threads) {
    RunSettings settings = RunSettings::fromEnvironment();
    settings.threads = threads;
    return {settings};
  }
};

// The text of field `field` (1-based) of record `record` of a table file,
// for tables whose fields are all N 19.8 (iij, post, ante).
inline std::string cellText(const std::string& bytes, int record, int field) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const std::size_t header = u16(8);
  const std::size_t length = u16(10);
  constexpr std::size_t kCell = 19;
  const std::size_t at = header + length * static_cast<std::size_t>(record - 1) + 1 +
                         kCell * static_cast<std::size_t>(field - 1);
  if (at + kCell > bytes.size()) return "(beyond the file)";
  return bytes.substr(at, kCell);
}

// The 19-character field text of a number with 8 decimals, right-aligned.
inline std::string cell(const std::string& digits) {
  return std::string(19 - digits.size(), ' ') + digits;
}

// A table file with its header date (bytes 1-3) blanked, for comparisons.
inline std::string withoutDate(std::string bytes) {
  for (std::size_t i = 1; i <= 3 && i < bytes.size(); ++i) bytes[i] = 0;
  return bytes;
}

}  // namespace zephranol::divergencetest
