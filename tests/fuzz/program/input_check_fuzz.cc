// Fuzz target: the input check on any bytes. The input, split at its first
// NUL NUL pair, becomes Matr1.dbf (a copy of it also Matr2.dbf) and
// histcite.net in a folder held in memory; the check must end with its
// closing line and a status of 0 or 1, whatever the header, descriptors,
// records or lines hold, and must leave the files as they were. In memory,
// so that the fuzzer spends its time on the check, not on the disk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "program/input_check.h"
#include "support/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephranol;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find(std::string_view("\0\0", 2));
  const std::string matrix(bytes.substr(0, split));
  const std::string network(split == std::string_view::npos ? "" : bytes.substr(split + 2));
  testsupport::MemoryFileSystem files;
  files.files["Matr1.dbf"] = matrix;
  files.files["Matr2.dbf"] = matrix;
  files.files["histcite.net"] = network;
  std::ostringstream out;
  CheckedAnswers answers;
  if (size % 2 == 1) answers = CheckedAnswers{2, 3, 4, "D"};
  const int status = checkInputs(files, answers, out);
  if (status != 0 && status != 1) std::abort();
  const std::string text = out.str();
  if (text.find("Answers that fit: ") == std::string::npos || text.back() != '\n') std::abort();
  if (files.files["Matr1.dbf"] != matrix || files.files["histcite.net"] != network) std::abort();
  return 0;
}
