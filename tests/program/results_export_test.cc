// zephranol --export on folders held in memory: both files written from a
// finished run, nothing written without one, and a file that cannot be
// written named and not left half written.
#include "program/results_export.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace zephranol {
namespace {

using testsupport::MemoryFileSystem;

// Each line gets CR LF in front and the byte 0x1A closes the text, so {"a", ""} gives CR LF, a, CR
// LF, 0x1A. Without a trailing "" the end mark follows the last line's text directly.
std::string transcript(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += "\r\n" + line;
  return s + '\x1a';
}

// Stores a two-node network with the one arc 2 1 straight into the map, so no file handle is
// opened. A test that wants writes to fail can therefore still set up its input first.
void writeFinishedRun(MemoryFileSystem& fs) {
  // The labels are chosen for the export: the comma in label 1 forces quotes in the CSV, and the
  // lone byte 0xE9 in label 2 is not valid UTF-8. The header is one string with its own CR LFs
  // inside, since transcript adds one only before each element.
  const std::string header = "*Vertices 2\r\n1 \"A, 1998\"\r\n2 \"B\xe9\"\r\n*Arcs";
  fs.files["hist2.txt"] = transcript({header, "2 1 5.00000000"});
  fs.files["arcvals1.txt"] =
      transcript({header, "1     1     0.00000000 c Green", "1     2     5.00000000 c Green",
                  "2     1     5.00000000 c Green", "2     2     0.00000000 c Green", ""});
  // No revision follows the header, which agrees with arcvals1.txt, where no value is negative.
  fs.files["arcvals2.txt"] = transcript({header, ""});
}

// Writes to one name fail as on a full disk.
class FullDiskFor final : public FileSystem {
 public:
  MemoryFileSystem inner;
  std::string name;

  std::unique_ptr<FileHandle> open(const std::string& n, OpenMode mode, int& err) override {
    std::unique_ptr<FileHandle> file = inner.open(n, mode, err);
    // The match is by prefix, so "citations.graphml" also catches "citations.graphml.part". An
    // empty name would catch every file. A failed open returns the null handle with err as the
    // inner system set it.
    if (!file || !n.starts_with(name)) return file;
    return std::make_unique<Full>(std::move(file));
  }
  int remove(const std::string& n) override { return inner.remove(n); }
  bool exists(const std::string& n) override { return inner.exists(n); }
  int rename(const std::string& from, const std::string& to) override {
    return inner.rename(from, to);
  }

 private:
  // Owns the real handle and passes reads, size, truncation and close through to it, so the file
  // exists and only adding data to it fails.
  struct Full final : FileHandle {
    explicit Full(std::unique_ptr<FileHandle> f) : file(std::move(f)) {}
    IoStatus readAt(std::uint64_t o, void* d, std::size_t s) override { return file->readAt(o, d, s); }
    IoStatus writeAt(std::uint64_t o, const void* d, std::size_t s) override {
      // Half the bytes do reach the file before the error: a write of 100 bytes stores 50 and
      // reports 50 with ENOSPC. This leaves a partial file behind, which the exporter has to
      // remove.
      file->writeAt(o, d, s / 2);
      return {ENOSPC, s / 2};
    }
    IoStatus append(const void*, std::size_t) override { return {ENOSPC, 0}; }
    IoStatus fileSize(std::uint64_t& s) override { return file->fileSize(s); }
    IoStatus truncate(std::uint64_t s) override { return file->truncate(s); }
    IoStatus sync() override { return {}; }
    IoStatus close() override { return file->close(); }
    std::unique_ptr<FileHandle> file;
  };
};

TEST(ResultsExport, WritesBothFilesOfAFinishedRun) {
  MemoryFileSystem fs;
  writeFinishedRun(fs);
  std::ostringstream out, err;
  EXPECT_EQ(exportResults(fs, out, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(),
            "citations.csv: 1 arc, 0 of them revised\n"
            "citations.graphml: 2 nodes and 1 arc\n"
            "Labels with bytes above 127 read as Windows-1252 (they are not UTF-8)\n");
  // The byte 0xE9 comes out as the UTF-8 pair C3 A9, and the label with a comma is quoted. The
  // five commas after false leave via, both legs and citing_year empty, because label 2 holds no
  // year; 1998 is taken from label 1.
  EXPECT_EQ(fs.files["citations.csv"],
            "citing,cited,citing_label,cited_label,value,revised,via,first_leg,second_leg,"
            "citing_year,cited_year\r\n"
            "2,1,B\xc3\xa9,\"A, 1998\",5.00000000,false,,,,,1998\r\n");
  EXPECT_FALSE(fs.exists("citations.csv.part"));
  EXPECT_NE(fs.files["citations.graphml"].find("<edge id=\"e1\" source=\"2\" target=\"1\">"),
            std::string::npos);
}

TEST(ResultsExport, WithoutAFinishedRunWritesNothing) {
  MemoryFileSystem fs;
  writeFinishedRun(fs);
  fs.files.erase("arcvals1.txt");
  // Copied after the erase, so the comparison at the end covers the names and bytes of all
  // remaining files.
  const auto before = fs.files;
  std::ostringstream out, err;
  EXPECT_EQ(exportResults(fs, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "zephranol: no finished run in this folder: arcvals1.txt is missing (a run writes "
            "hist2.txt, arcvals1.txt and arcvals2.txt)\n");
  EXPECT_EQ(fs.files, before);
}

TEST(ResultsExport, AFileThatCannotBeWrittenIsNamedAndRemoved) {
  FullDiskFor fs;
  fs.name = "citations.graphml";
  writeFinishedRun(fs.inner);
  std::ostringstream out, err;
  EXPECT_EQ(exportResults(fs, out, err), 1);
  // The message gives the final name even if the failing write went to the .part name. The reason
  // is built with strerror here too, because its wording differs between platforms.
  EXPECT_EQ(err.str(), "zephranol: citations.graphml cannot be written: " +
                           std::string(std::strerror(ENOSPC)) + "\n");
  EXPECT_FALSE(fs.inner.exists("citations.graphml"));
  EXPECT_FALSE(fs.inner.exists("citations.graphml.part"));
}

TEST(ResultsExport, AFailedWriteLeavesTheEarlierFile) {
  FullDiskFor fs;
  fs.name = "citations.graphml";
  writeFinishedRun(fs.inner);
  // This content survives only if the export leaves the target untouched until the new text is
  // completely written; truncating it on open would already lose it.
  fs.inner.files["citations.graphml"] = "earlier";
  std::ostringstream out, err;
  EXPECT_EQ(exportResults(fs, out, err), 1);
  EXPECT_EQ(fs.inner.files["citations.graphml"], "earlier");
  EXPECT_FALSE(fs.inner.exists("citations.graphml.part"));
}

}  // namespace
}  // namespace zephranol
