// The line reader's read-ahead follows the size the file reports, yet the
// lines never depend on it: a file that reports less than it holds (one
// that grows, a device), more, or nothing at all reads the same lines.
#include "tables/text_line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace zephranol {
namespace {

constexpr std::size_t kRecordBytes = 254;
constexpr std::size_t kWindow = kRecordBytes + 4;
constexpr std::size_t kMegabyte = 1 << 20;

// Bytes in memory whose reported size is whatever the test says.
class SizedFile final : public FileHandle {
 public:
  SizedFile(std::string bytes, int sizeErr, std::uint64_t reported)
      : bytes_(std::move(bytes)), sizeErr_(sizeErr), reported_(reported) {}
  IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) override {
    largestRead = std::max(largestRead, size);
    if (offset >= bytes_.size()) return {};
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(data, bytes_.data() + offset, n);
    return {0, n};
  }
  IoStatus writeAt(std::uint64_t, const void*, std::size_t) override { return {EBADF, 0}; }
  IoStatus append(const void*, std::size_t) override { return {EBADF, 0}; }
  IoStatus fileSize(std::uint64_t& size) override {
    size = reported_;
    return {sizeErr_, 0};
  }
  IoStatus truncate(std::uint64_t) override { return {EBADF, 0}; }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

  std::size_t largestRead = 0;

 private:
  std::string bytes_;
  int sizeErr_;
  std::uint64_t reported_;
};

// Lines of every length from empty to beyond the record, CR LF ended.
std::string manyLines(std::size_t totalBytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < totalBytes; ++i) {
    text.append((i * 37) % 300, static_cast<char>('a' + i % 26));
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> modelLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, std::min(end - at, kRecordBytes));
    line.resize(kRecordBytes, ' ');
    lines.push_back(std::move(line));
    at = end + 2;
  }
  return lines;
}

struct ReportCase {
  const char* what;
  std::size_t fileBytes;
  int sizeErr;
  // The reported size as a fraction of the true one (numerator / 4).
  std::uint64_t quarters;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.what; }

class ReportedSize : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportedSize, ChangesNoLine) {
  const ReportCase& c = GetParam();
  const std::string text = manyLines(c.fileBytes);
  SizedFile file(text, c.sizeErr, text.size() * c.quarters / 4);
  TextLineReader reader(file, kRecordBytes);
  std::vector<std::string> lines;
  while (std::optional<std::string> line = reader.nextLine()) lines.push_back(*line);
  EXPECT_TRUE(reader.status().ok()) << c.what;
  EXPECT_EQ(lines, modelLines(text)) << c.what;
  EXPECT_LE(file.largestRead, std::max(kMegabyte, kWindow)) << c.what;
  if (c.sizeErr == 0 && c.quarters == 4) {
    EXPECT_LE(file.largestRead, std::max(text.size() + 1, kWindow)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReportedSize,
    ::testing::Values(ReportCase{"small, true size", 600, 0, 4},
                      ReportCase{"small, says empty", 600, 0, 0},
                      ReportCase{"small, says twice", 600, 0, 8},
                      ReportCase{"small, size unknown", 600, EIO, 4},
                      ReportCase{"beyond 1 MB, true size", 2 * kMegabyte + 300, 0, 4},
                      ReportCase{"beyond 1 MB, says empty", 2 * kMegabyte + 300, 0, 0},
                      ReportCase{"beyond 1 MB, says a quarter", 2 * kMegabyte + 300, 0, 1},
                      ReportCase{"beyond 1 MB, says a thousand times more", 2 * kMegabyte,
                                 0, 4000},
                      ReportCase{"beyond 1 MB, size unknown", 2 * kMegabyte, EIO, 0}),
    [](const auto& info) { return testsupport::wordsName(info.param.what); });

}  // namespace
}  // namespace zephranol
