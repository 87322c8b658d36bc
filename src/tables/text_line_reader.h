// TextLineReader: the lines of a text file as the line import takes them.
// A line ends at LF, and a CR directly before that LF belongs to the line
// end, so that CR LF and LF files give the same lines; a CR anywhere else is
// a byte of the line. A 0x1A that is the last byte of the file is not part
// of it; a line longer than the record keeps its first bytes and the rest
// up to its line end is skipped. The file is read in windows of the record
// length + 4 bytes at known offsets, through a read-ahead buffer so that a
// file of many short lines costs few system calls. The buffer is as large as
// the file (up to 1 MB), so a small file costs a small buffer; should the
// file turn out longer than it said, each full load doubles it up to 1 MB.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

class TextLineReader {
 public:
  // `recordBytes` is R', the bytes a line fills (shorter lines are padded
  // with spaces, longer ones cut). `goOn` is asked between the windows of
  // a long line's scan for its end: false stops the lines there, so that a
  // line of gigabytes can be given up.
  TextLineReader(FileHandle& file, std::size_t recordBytes,
                 std::function<bool()> goOn = {});

  // The next line, padded or cut to R' bytes; nothing when the file is
  // exhausted. A read failure ends the lines and is kept in status().
  std::optional<std::string> nextLine();
  const IoStatus& status() const { return status_; }

 private:
  enum class Next { Known, Unknown, None };
  // Up to `size` bytes at offset into out; the count read.
  std::size_t readWindow(std::uint64_t offset, char* out, std::size_t size);
  void findNextLine();

  FileHandle& file_;
  std::function<bool()> goOn_;
  std::size_t recordBytes_;
  std::size_t window_;
  std::vector<char> windowBytes_;
  std::unique_ptr<char[]> ahead_;
  std::size_t aheadCapacity_;
  std::uint64_t aheadOffset_ = 0;
  std::size_t aheadCount_ = 0;
  std::uint64_t lineOffset_ = 0;
  std::uint64_t nextOffset_ = 0;
  Next next_ = Next::Known;
  IoStatus status_;
};

}  // namespace zephranol
