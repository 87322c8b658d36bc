// Inputs found in any capitals: the one file of a folder whose name differs
// from the name asked for only in ASCII capitals, through the file-system
// seam, in memory and on disk; the open error keeps the name asked for.
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_errors.h"
#include "core/name_match.h"
#include "support/memory_file_system.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

using testsupport::MemoryFileSystem;

// The bytes of an open file (each test file holds its own name).
std::string contentOf(FileHandle& file) {
  std::string bytes(64, '\0');
  // Cutting to the count read drops the zero padding; a file longer than 64 bytes would be cut
  // short.
  bytes.resize(file.readAt(0, bytes.data(), bytes.size()).count);
  return bytes;
}

// One folder's contents and the name asked of it, with the file that should open.
struct MatchCase {
  const char* what;
  std::vector<std::string> files;
  const char* asked;
  const char* opened;  // with NameMatch::AnyCapitals; nullptr: ENOENT
};

TEST(NameMatch, AnyCapitalsOpensTheOneFileThatDiffersOnlyInCapitals) {
  const MatchCase cases[] = {
      {"exact name", {"Matr1.dbf"}, "Matr1.dbf", "Matr1.dbf"},
      {"all capitals", {"MATR1.DBF"}, "Matr1.dbf", "MATR1.DBF"},
      {"all small", {"matr1.dbf"}, "Matr1.dbf", "matr1.dbf"},
      {"network in capitals", {"HISTCITE.NET"}, "histcite.net", "HISTCITE.NET"},
      {"exact name wins", {"MATR1.DBF", "Matr1.dbf", "matr1.dbf"}, "Matr1.dbf", "Matr1.dbf"},
      {"two candidates: none", {"MATR1.DBF", "matr1.dbf"}, "Matr1.dbf", nullptr},
      {"other names", {"Matr11.dbf", "MATR1.DBF.bak", "Matr1.db", "MATRI.DBF"}, "Matr1.dbf",
       nullptr},
      {"no file", {}, "Matr1.dbf", nullptr},
      {"in the folder asked", {"data/MATR1.DBF", "MATR1.DBF"}, "data/Matr1.dbf",
       "data/MATR1.DBF"},
      {"not in another folder", {"data/MATR1.DBF"}, "Matr1.dbf", nullptr},
      {"the folder's capitals count", {"DATA/MATR1.DBF"}, "data/Matr1.dbf", nullptr},
      {"letters only, not other bytes", {"Matr1_dbf", "Matr1-dbf"}, "Matr1.dbf", nullptr},
  };
  for (const MatchCase& c : cases) {
    MemoryFileSystem files;
    // Each file holds its own name, so the bytes read back tell which spelling was opened.
    for (const std::string& name : c.files) files.files[name] = name;
    int err = 0;
    auto file = openMatching(files, c.asked, OpenMode::SharedReadOnly, NameMatch::AnyCapitals, err);
    if (c.opened == nullptr) {
      EXPECT_EQ(file, nullptr) << c.what;
      EXPECT_EQ(err, ENOENT) << c.what;
      // An empty string stands both for no candidate and for more than one, so an ambiguous match
      // never picks a file.
      EXPECT_EQ(nameInOtherCapitals(files, c.asked), "") << c.what;
      continue;
    }
    // Stops the test here, as the next line dereferences the handle.
    ASSERT_NE(file, nullptr) << c.what;
    EXPECT_EQ(contentOf(*file), c.opened) << c.what;
    // Matched exactly, only the name itself opens.
    auto exact = openMatching(files, c.asked, OpenMode::SharedReadOnly, NameMatch::Exact, err);
    // With MATR1.DBF in the folder and Matr1.dbf asked for, the exact open must fail; it succeeds
    // only in rows where both names are the same.
    EXPECT_EQ(exact != nullptr, std::string(c.opened) == c.asked) << c.what;
  }
}

TEST(NameMatch, OpenErrorNamesTheFileAskedForAndRetryLooksAgain) {
  MemoryFileSystem files;
  files.files["MATR1.DBF"] = "first";
  // Two candidates make the first open fail as not found, which is what brings the handler in.
  files.files["matr1.dbf"] = "second";
  ErrorChannel errors;
  std::vector<std::string> messages;
  errors.installHandler([&](RunError& e) -> Value {
    messages.push_back(formatErrorMessage(e));
    EXPECT_EQ(e.osCode, 2u);
    // The folder changes between the tries, so the retry succeeds only if it looks at the names
    // afresh.
    files.files.erase("matr1.dbf");  // now one candidate is left
    return true;                     // Retry
  });
  auto file = openWithRetry(errors, files, "Matr1.dbf", OpenMode::ExclusiveReadWrite,
                            fileError("DBFNTX", gen::kOpen, 1001, "Matr1.dbf"),
                            NameMatch::AnyCapitals);
  ASSERT_NE(file, nullptr);
  // These are the bytes of MATR1.DBF, the candidate left after the erase.
  EXPECT_EQ(contentOf(*file), "first");
  // One message means one failure, and it shows the spelling asked for, not a candidate's.
  EXPECT_EQ(messages, std::vector<std::string>{"Error DBFNTX/1001  Open error: Matr1.dbf"});
}

// Files in memory whose folder listings are counted.
class CountedListings final : public FileSystem {
 public:
  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    return memory.open(name, mode, err);
  }
  int remove(const std::string& name) override { return memory.remove(name); }
  bool exists(const std::string& name) override { return memory.exists(name); }
  std::vector<std::string> folderNames(const std::string& folder) override {
    // Only listings are counted, as they show whether a remembered name was used or the folder
    // searched again.
    ++listings;
    return memory.folderNames(folder);
  }
  // Open to the tests, which change the files between opens without going through the counted
  // calls.
  MemoryFileSystem memory;
  int listings = 0;
};

TEST(NameMatch, NamesFoundAreRememberedWhileTheyOpen) {
  CountedListings files;
  files.memory.files["MATR1.DBF"] = "first";
  // Kept by the caller and keyed by the name asked for; it must outlive the opens that share it.
  FoundNames found;
  auto openMatr1 = [&] {
    int err = 0;
    auto file = openMatching(files, "Matr1.dbf", OpenMode::ExclusiveReadWrite,
                             NameMatch::AnyCapitals, err, &found);
    // Contents or error number come back as one string, so a single comparison covers both
    // outcomes.
    return file ? contentOf(*file) : "error " + std::to_string(err);
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(openMatr1(), "first");
  // The first open lists the folder and remembers MATR1.DBF; the other two open it from memory.
  EXPECT_EQ(files.listings, 1);
  // Gone: the folder is listed afresh and the new spelling found.
  files.memory.files.erase("MATR1.DBF");
  files.memory.files["matr1.dbf"] = "second";
  EXPECT_EQ(openMatr1(), "second");
  // The remembered name no longer opened, which cost one more listing, 1 + 1 = 2.
  EXPECT_EQ(files.listings, 2);
  // The exact name, once there, comes first.
  files.memory.files["Matr1.dbf"] = "exact";
  // The memory still leads to matr1.dbf at this point, yet the exact name is tried before it.
  EXPECT_EQ(openMatr1(), "exact");
  // Nothing left: not found, as without a memory.
  files.memory.files.clear();
  EXPECT_EQ(openMatr1(), "error " + std::to_string(ENOENT));
  // A failed search also drops the remembered entry, so no stale spelling is left behind.
  EXPECT_EQ(found.count("Matr1.dbf"), 0u);
}

TEST(NameMatch, PosixFoldersListTheirNames) {
  testsupport::ScratchDir dir;
  for (const char* name : {"MATR1.DBF", "Matr2.dbf", "matr2.DBF", "HISTCITE.NET"}) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(dir.file(name)) << name;
  }
  FileSystem& files = posixFileSystem();
  std::vector<std::string> names = files.folderNames(dir.path().string());
  // A folder's listing order is not fixed; sorted by bytes, capitals come before small letters, so
  // Matr2.dbf precedes matr2.DBF.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"HISTCITE.NET", "MATR1.DBF", "Matr2.dbf",
                                             "matr2.DBF"}));
  // The folder part of the name asked for is kept in front of the spelling found.
  EXPECT_EQ(nameInOtherCapitals(files, dir.file("Matr1.dbf")), dir.file("MATR1.DBF"));
  EXPECT_EQ(nameInOtherCapitals(files, dir.file("histcite.net")), dir.file("HISTCITE.NET"));
  // Matr2.dbf itself exists but is not one of its own other spellings, which leaves matr2.DBF as
  // the only candidate.
  EXPECT_EQ(nameInOtherCapitals(files, dir.file("Matr2.dbf")), dir.file("matr2.DBF"));
  EXPECT_EQ(nameInOtherCapitals(files, dir.file("matr2.dbf")), "");  // two others
  // A folder that does not exist lists as empty and raises no error.
  EXPECT_EQ(files.folderNames(dir.file("missing")), std::vector<std::string>{});
  int err = 0;
  auto file = openMatching(files, dir.file("Matr1.dbf"), OpenMode::SharedReadOnly,
                           NameMatch::AnyCapitals, err);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(contentOf(*file), "MATR1.DBF");
}

}  // namespace
}  // namespace zephranol
