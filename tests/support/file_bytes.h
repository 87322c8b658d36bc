// A file's bytes read whole or written whole, for tests that compare what
// the program wrote or hand it files of their own.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace zephranol::testsupport {

// Empty when the file cannot be read.
inline std::string readBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace zephranol::testsupport
