// Transcript: the switch and the optional text file that receive a byte copy
// of console line and text output. A file holds, in call order, what each
// output sent while the switch was on: CR LF and the text for a line, the
// text alone otherwise, then the end mark 0x1A when it is closed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/error_channel.h"
#include "core/file_system.h"

namespace zephranol {

class Transcript {
 public:
  Transcript(ErrorChannel& errors, FileSystem& files);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  // Closes the open file (with its end mark), then, unless name is empty,
  // creates the named file (".txt" added when the name has no extension).
  // A file that cannot be created raises TERM 20/2013 "Create error"
  // (Retry, Default); after Default there is no file.
  void openFile(std::string_view name);
  void closeFile() { openFile({}); }
  bool hasFile() const { return file_ != nullptr; }
  const std::string& fileName() const { return fileName_; }

  // Console output: reaches the file while the switch is on and a file is
  // open. It is buffered; a buffer that cannot be written raises TERM 24/2014
  // "Write error" with the file name and the system's code (Retry, Default):
  // Retry writes the rest again, Default gives the file up as it is and the
  // lines go to the screen only, and so does an end of the run requested in
  // the dialog. A report is never left short without a word.
  void write(std::string_view bytes);

  // Writes what is buffered, without the end mark and without raising (an
  // unrecoverable failure leaves the file as it is, but keeps what the run
  // wrote).
  void flushWithoutEndMark();

 private:
  void flush();
  // Closes the file without its end mark: it can no longer be written.
  void giveUpFile();

  ErrorChannel& errors_;
  FileSystem& files_;
  bool enabled_ = false;
  std::unique_ptr<FileHandle> file_;
  std::string fileName_;
  std::string buffer_;
  // A flush is raising its error: what the dialog writes meanwhile (its line
  // form) is about the file, not part of it, and reaches the screen only.
  bool flushing_ = false;
};

// name with ".txt" appended when its last path component has no extension.
std::string transcriptFileName(std::string_view name);

}  // namespace zephranol
