// src/program/input_check.h
// Checks the working folder's inputs before a run, in plain words: reads, never writes.
#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "core/file_system.h"

namespace zephranol {
// The answers given on the command line, when given.
struct CheckedAnswers {
  std::optional<long> matrices;
  std::optional<long> rows;
  std::optional<long> columns;
  std::optional<std::string> direction;  // "C", "D" or "CD", upper case
};
// Prints one line per finding to `out`, then a closing line; returns the
// exit status: 0 when nothing was found, 1 otherwise.
int checkInputs(FileSystem& files, const CheckedAnswers& answers, std::ostream& out);
// The same in the working folder of the real file system.
int checkInputs(const CheckedAnswers& answers, std::ostream& out);
}  // namespace zephranol
