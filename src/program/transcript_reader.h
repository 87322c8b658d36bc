// TranscriptReader: the console lines of a transcript file the program
// wrote (each line begins with CR LF, and the closed file ends with the end
// mark 0x1A), read a block at a time: a report of a large run is a hundred
// megabytes, and reading it back takes a block of memory, not its size.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

class TranscriptReader {
 public:
  enum class Form {
    Lines,            // as the program writes it
    NoEndMark,        // empty, or its last byte is not the end mark
    NoLeadingBreak,   // bytes before the end mark, but no CR LF first
  };

  explicit TranscriptReader(FileHandle& file);

  // What the file is; the lines are read only when it is Lines. An error of
  // reading is kept (readError) and the file taken as empty.
  Form form() const { return form_; }
  // Back to the first line.
  void rewind();
  // The next line without its CR LF, valid until the next call; nothing
  // after the last one (a file of the end mark alone has none), or when a
  // read fails (readError then says why).
  std::optional<std::string_view> next();
  int readError() const { return readError_; }

 private:
  bool fill();

  FileHandle& file_;
  Form form_ = Form::NoEndMark;
  std::uint64_t linesBegin_ = 0;  // the first byte after the leading CR LF
  std::uint64_t linesEnd_ = 0;    // the end mark's offset
  std::uint64_t offset_ = 0;      // the next byte to read
  std::vector<char> buffer_;
  std::size_t begin_ = 0;         // the unread bytes of buffer_
  std::size_t filled_ = 0;
  std::size_t scanned_ = 0;       // bytes from begin_ known to hold no CR LF
  bool lastGiven_ = false;
  int readError_ = 0;
};

}  // namespace zephranol
