// Transcript files: creation with its error, buffered writes with theirs,
// the end mark.
#include "console/transcript.h"

#include <optional>

#include "console/term_errors.h"
#include "core/call_trace.h"
#include "core/end_mark.h"
#include "core/file_errors.h"
#include "core/os_error.h"

namespace zephranol {

namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
}  // namespace

std::string transcriptFileName(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string resolved(name);
  if (last.find('.') == std::string_view::npos) resolved += ".txt";
  return resolved;
}

Transcript::Transcript(ErrorChannel& errors, FileSystem& files)
    : errors_(errors), files_(files) {}

Transcript::~Transcript() = default;

void Transcript::giveUpFile() {
  file_->close();
  file_.reset();
  fileName_.clear();
  buffer_.clear();
}

void Transcript::flush() {
  if (!file_ || buffer_.empty()) return;
  TraceScope scope(errors_.trace(), "WRITETRANSCRIPT");
  std::optional<RunError> e;  // one record over the Retries, counting them
  for (;;) {
    const IoStatus s = file_->append(buffer_.data(), buffer_.size());
    if (s.ok()) break;
    // What did reach the file is not written twice, by Retry or by the
    // unrecoverable end.
    buffer_.erase(0, s.count);
    if (!e) {
      e = fileError(term::kLabel, gen::kWrite, term::kWrite, fileName_);
      e->canRetry = true;
      e->canDefault = true;
    }
    e->osCode = dosErrorCode(s.err);
    flushing_ = true;
    const ErrorAction action = errors_.raiseError(*e);
    flushing_ = false;
    if (action != ErrorAction::Retry) {
      giveUpFile();
      return;
    }
  }
  buffer_.clear();
}

void Transcript::flushWithoutEndMark() {
  if (!file_ || buffer_.empty()) return;
  file_->append(buffer_.data(), buffer_.size());  // the run is failing already
  buffer_.clear();
}

void Transcript::write(std::string_view bytes) {
  if (!enabled_ || !file_ || flushing_) return;
  buffer_ += bytes;
  if (buffer_.size() >= kFlushSize) flush();
}

void Transcript::openFile(std::string_view name) {
  if (file_) {
    buffer_ += kEndMark;
    flush();
    if (file_) {
      // A report removed or replaced under its name while it was written
      // is not there for anyone to read. The dialog is about the file, not
      // part of it.
      flushing_ = true;
      confirmFileName(errors_, *file_, fileName_,
                      fileError(term::kLabel, gen::kWrite, term::kWrite, fileName_));
      flushing_ = false;
      file_->close();
      file_.reset();
      fileName_.clear();
    }
  }
  // Once the run is ending, only closing is left to do: no new report is
  // started over the last run's file.
  if (name.empty() || errors_.endRequested()) return;
  TraceScope scope(errors_.trace(), "OPENTRANSCRIPT");
  const std::string resolved = transcriptFileName(name);
  file_ = openWithRetry(errors_, files_, resolved, OpenMode::CreateOrReplace,
                        fileError(term::kLabel, gen::kCreate, term::kCreate, resolved));
  if (file_) fileName_ = resolved;
}

}  // namespace zephranol
