// Reading a transcript's lines a block at a time.
#include "program/transcript_reader.h"

#include <algorithm>
#include <cstring>

namespace zephranol {

namespace {

constexpr char kEndMark = '\x1a';
constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

TranscriptReader::TranscriptReader(FileHandle& file) : file_(file) {
  std::uint64_t size = 0;
  if (IoStatus s = file_.fileSize(size); !s.ok()) {
    readError_ = s.err;
    return;
  }
  char last = 0;
  if (size == 0) return;
  if (IoStatus s = file_.readAt(size - 1, &last, 1); !s.ok() || s.count != 1) {
    readError_ = s.ok() ? 0 : s.err;
    return;
  }
  if (last != kEndMark) return;
  linesEnd_ = size - 1;
  if (linesEnd_ == 0) {
    form_ = Form::Lines;
    lastGiven_ = true;  // no line at all
    return;
  }
  char first[2] = {0, 0};
  const IoStatus s = file_.readAt(0, first, std::min<std::uint64_t>(2, linesEnd_));
  if (!s.ok()) {
    readError_ = s.err;
    return;
  }
  if (linesEnd_ < 2 || first[0] != '\r' || first[1] != '\n') {
    form_ = Form::NoLeadingBreak;
    return;
  }
  form_ = Form::Lines;
  linesBegin_ = 2;
  rewind();
}

void TranscriptReader::rewind() {
  if (form_ != Form::Lines) return;
  offset_ = linesBegin_;
  begin_ = filled_ = scanned_ = 0;
  lastGiven_ = linesEnd_ == 0;
}

bool TranscriptReader::fill() {
  if (offset_ >= linesEnd_) return false;
  // The line begun stays, moved to the front; a line longer than the
  // buffer makes it larger.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, filled_ - begin_);
    filled_ -= begin_;
    begin_ = 0;
  }
  // Room for a block at a time, doubled for a line longer than the buffer,
  // but never more than the rest of the file needs: a small report takes
  // no more memory than it holds, and a huge line no more than twice it.
  const std::uint64_t left = linesEnd_ - offset_;
  const std::size_t room = buffer_.size() - filled_;
  if (room < kBlock / 2 && room < left) {
    const std::size_t doubled = std::max(kBlock, buffer_.size() * 2);
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(doubled, filled_ + left)));
  }
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::uint64_t>(buffer_.size() - filled_, linesEnd_ - offset_));
  const IoStatus s = file_.readAt(offset_, buffer_.data() + filled_, want);
  if (!s.ok() || s.count == 0) {
    readError_ = s.ok() ? EIO : s.err;
    return false;
  }
  offset_ += s.count;
  filled_ += s.count;
  return true;
}

std::optional<std::string_view> TranscriptReader::next() {
  if (lastGiven_ || readError_ != 0) return std::nullopt;
  for (;;) {
    const std::string_view unread(buffer_.data() + begin_, filled_ - begin_);
    // A CR at the end of the bytes read may begin a line break.
    const std::size_t from = scanned_ > 0 ? scanned_ - 1 : 0;
    const std::size_t end = unread.find("\r\n", from);
    if (end != std::string_view::npos) {
      begin_ += end + 2;
      scanned_ = 0;
      return unread.substr(0, end);
    }
    scanned_ = unread.size();
    if (!fill()) {
      if (readError_ != 0) return std::nullopt;
      // The bytes after the last line break are the last line.
      lastGiven_ = true;
      begin_ = filled_;
      return unread;
    }
  }
}

}  // namespace zephranol
