// Reading the lines of an imported text file window by window.
#include "tables/text_line_reader.h"

#include <algorithm>
#include <cstring>

namespace zephranol {

namespace {

constexpr std::size_t kLineEndBytes = 2;
constexpr std::size_t kWindowSlack = 2;
constexpr std::size_t kReadAheadBytes = 1 << 20;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndMark = 0x1A;

// Position of the first CR LF in bytes[0, n), or n when there is none.
std::size_t findLineEnd(const char* bytes, std::size_t n) {
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (bytes[i] == kCarriageReturn && bytes[i + 1] == kLineFeed) return i;
  }
  return n;
}

}  // namespace

TextLineReader::TextLineReader(FileHandle& file, std::size_t recordBytes,
                               std::function<bool()> goOn)
    : file_(file),
      goOn_(std::move(goOn)),
      recordBytes_(recordBytes),
      window_(recordBytes + kLineEndBytes + kWindowSlack),
      windowBytes_(window_ + 1) {
  // One byte more than the file holds, so that reading the whole of it is a
  // short load.
  std::uint64_t fileBytes = 0;
  if (!file_.fileSize(fileBytes).ok()) fileBytes = kReadAheadBytes;
  aheadCapacity_ = static_cast<std::size_t>(std::clamp<std::uint64_t>(
      fileBytes + 1, window_, std::max(kReadAheadBytes, window_)));
  ahead_ = std::make_unique_for_overwrite<char[]>(aheadCapacity_);
}

std::size_t TextLineReader::readWindow(std::uint64_t offset, char* out, std::size_t size) {
  const bool inside = aheadCount_ > 0 && offset >= aheadOffset_ &&
                      offset + size <= aheadOffset_ + aheadCount_;
  if (!inside) {
    if (aheadCount_ == aheadCapacity_ && aheadCapacity_ < kReadAheadBytes) {
      // The last load filled the buffer: the file is longer than it said.
      aheadCapacity_ = std::min(aheadCapacity_ * 2, kReadAheadBytes);
      ahead_ = std::make_unique_for_overwrite<char[]>(aheadCapacity_);
    }
    // Reload the read-ahead buffer from this offset; a short load means the
    // file ends within it.
    IoStatus s = file_.readAt(offset, ahead_.get(), aheadCapacity_);
    aheadOffset_ = offset;
    aheadCount_ = s.ok() ? s.count : 0;
    if (!s.ok()) {
      status_ = s;
      return 0;
    }
  }
  const std::uint64_t available = aheadOffset_ + aheadCount_ - offset;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, available));
  std::memcpy(out, ahead_.get() + (offset - aheadOffset_), n);
  return n;
}

std::optional<std::string> TextLineReader::nextLine() {
  if (next_ == Next::None || !status_.ok()) return std::nullopt;
  if (next_ == Next::Unknown) {
    findNextLine();
    if (next_ == Next::None || !status_.ok()) return std::nullopt;
  }
  lineOffset_ = nextOffset_;
  char* bytes = windowBytes_.data();
  std::size_t n = readWindow(lineOffset_, bytes, window_);
  const bool shortWindow = n < window_;
  if (n > 0 && shortWindow && bytes[n - 1] == kEndMark) --n;
  if (n == 0) {
    next_ = Next::None;
    return std::nullopt;
  }
  std::size_t textLength = n;
  const std::size_t end = findLineEnd(bytes, n);
  if (end < n) {
    textLength = end;
    if (shortWindow && end + kLineEndBytes == n) {
      next_ = Next::None;
    } else {
      next_ = Next::Known;
      nextOffset_ = lineOffset_ + end + kLineEndBytes;
    }
  } else {
    next_ = shortWindow ? Next::None : Next::Unknown;
  }
  std::string line(bytes, std::min(textLength, recordBytes_));
  line.resize(recordBytes_, ' ');
  return line;
}

void TextLineReader::findNextLine() {
  // Windows follow one another from the line's start; the last byte of each
  // is kept in front of the next so that a CR LF split between them counts.
  std::uint64_t offset = lineOffset_;
  bool carried = false;
  char* bytes = windowBytes_.data();
  for (;;) {
    if (goOn_ && !goOn_()) {
      next_ = Next::None;
      return;
    }
    std::size_t n = readWindow(offset, bytes + 1, window_);
    if (!status_.ok()) return;
    const bool shortWindow = n < window_;
    if (n > 0 && shortWindow && bytes[n] == kEndMark) --n;
    const char* start = carried ? bytes : bytes + 1;
    const std::size_t length = n + (carried ? 1 : 0);
    const std::size_t end = findLineEnd(start, length);
    if (end < length) {
      if (shortWindow && end + kLineEndBytes == length) {
        next_ = Next::None;
      } else {
        next_ = Next::Known;
        nextOffset_ = offset - (carried ? 1 : 0) + end + kLineEndBytes;
      }
      return;
    }
    if (shortWindow) {
      next_ = Next::None;
      return;
    }
    bytes[0] = bytes[n];
    carried = true;
    offset += window_;
  }
}

}  // namespace zephranol
