// `zephranol --csv`: each CSV file made into the matrix table of the same
// name next to it (Matr1.csv gives Matr1.dbf), written by the table writer
// the run reads with. A file refused is named with the reason on the error
// stream, and nothing is written for it; the others are still converted.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

// The table's name: the CSV file's name with ".dbf" for its extension.
std::string tableNameFor(const std::string& csvName);

// Converts every file; an existing table is replaced only with `force`;
// with `addOne` every value is written plus one. Notes on `out` say what a
// run would take otherwise than meant: a header row that differs from the
// first file's (a run takes the columns by position), a first column of
// numbers headed like row names (taken as data).
// Returns the exit status: 0 when every file was converted, 1 otherwise.
int convertCsvFiles(FileSystem& files, const std::vector<std::string>& csvNames, bool force,
                    std::ostream& out, std::ostream& err, bool addOne = false);

}  // namespace zephranol
