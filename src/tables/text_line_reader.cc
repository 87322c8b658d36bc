// Reading the lines of an imported text file window by window.
#include "tables/text_line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/end_mark.h"

namespace zephranol {

namespace {

// The window holds a line of R' bytes with the longest line end, CR LF,
// and two bytes to spare.
constexpr std::size_t kLongestLineEnd = 2;
constexpr std::size_t kWindowSlack = 2;
constexpr std::size_t kReadAheadBytes = 1 << 20;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// Position of the first LF in bytes[0, n), or n when there is none. The LF
// alone decides where the next line starts, so a CR LF split between two
// windows needs nothing carried over.
std::size_t findLineFeed(const char* bytes, std::size_t n) {
  const void* at = std::memchr(bytes, kLineFeed, n);
  return at == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
}

}  // namespace

TextLineReader::TextLineReader(FileHandle& file, std::size_t recordBytes,
                               std::function<bool()> goOn)
    : file_(file),
      goOn_(std::move(goOn)),
      recordBytes_(recordBytes),
      window_(recordBytes + kLongestLineEnd + kWindowSlack),
      windowBytes_(window_) {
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
  const std::size_t end = findLineFeed(bytes, n);
  if (end < n) {
    // A CR right before the LF is part of the line end; the window starts
    // with the line, so that CR is always in it.
    textLength = end > 0 && bytes[end - 1] == kCarriageReturn ? end - 1 : end;
    if (shortWindow && end + 1 == n) {
      next_ = Next::None;
    } else {
      next_ = Next::Known;
      nextOffset_ = lineOffset_ + end + 1;
    }
  } else {
    next_ = shortWindow ? Next::None : Next::Unknown;
  }
  std::string line(bytes, std::min(textLength, recordBytes_));
  line.resize(recordBytes_, ' ');
  return line;
}

void TextLineReader::findNextLine() {
  // Windows follow one another from the line's start until one holds an LF.
  std::uint64_t offset = lineOffset_;
  char* bytes = windowBytes_.data();
  for (;;) {
    if (goOn_ && !goOn_()) {
      next_ = Next::None;
      return;
    }
    std::size_t n = readWindow(offset, bytes, window_);
    if (!status_.ok()) return;
    const bool shortWindow = n < window_;
    if (n > 0 && shortWindow && bytes[n - 1] == kEndMark) --n;
    const std::size_t end = findLineFeed(bytes, n);
    if (end < n) {
      if (shortWindow && end + 1 == n) {
        next_ = Next::None;
      } else {
        next_ = Next::Known;
        nextOffset_ = offset + end + 1;
      }
      return;
    }
    if (shortWindow) {
      next_ = Next::None;
      return;
    }
    offset += window_;
  }
}

}  // namespace zephranol
