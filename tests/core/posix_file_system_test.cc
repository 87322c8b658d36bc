// The real file system's guards: only regular files are opened, nothing
// waits in an open, files the run writes replace a symbolic link or another
// name of a file in their place instead of writing through it, a held file
// is neither replaced nor written, and a file knows whether its name still
// leads to it.
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/file_system.h"
#include "core/os_error.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

namespace fs = std::filesystem;

constexpr OpenMode kAllModes[] = {OpenMode::ExclusiveReadWrite, OpenMode::ExclusiveReadOnly,
                                  OpenMode::SharedReadOnly,     OpenMode::CreateOrReplace,
                                  OpenMode::Append,             OpenMode::CreateTemporary};

class PosixFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }
  static void write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testsupport::ScratchDir dir_{"zephranol-fs"};
};

TEST_F(PosixFiles, OnlyRegularFilesOpenInEveryModeWithTheCodeOfADirectory) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(path("dir"));
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = path("sock");
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  sockPath.copy(addr.sun_path, sockPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_symlink("/dev/zero", path("zero"));

  // Each would hang or never end if it were opened and read (a FIFO without
  // a writer, an endless device), or take what the run writes. A link to a
  // device in an output's place is replaced instead (the next test).
  const std::vector<OpenMode> all(std::begin(kAllModes), std::end(kAllModes));
  const std::vector<OpenMode> inputs = {OpenMode::ExclusiveReadWrite, OpenMode::ExclusiveReadOnly,
                                        OpenMode::SharedReadOnly};
  const struct {
    const char* name;
    const std::vector<OpenMode>& modes;
  } cases[] = {{"fifo", all}, {"dir", all}, {"sock", all}, {"zero", inputs}};
  for (const auto& c : cases) {
    for (OpenMode mode : c.modes) {
      int err = 0;
      EXPECT_EQ(posixFileSystem().open(path(c.name), mode, err), nullptr)
          << c.name << static_cast<int>(mode);
      EXPECT_EQ(dosErrorCode(err), 5u) << c.name << static_cast<int>(mode);
    }
  }
  close(sock);
}

TEST_F(PosixFiles, FilesTheRunWritesReplaceALinkAndLeaveItsTargetAlone) {
  const std::string outside = path("outside.txt");
  for (OpenMode mode : {OpenMode::CreateOrReplace, OpenMode::Append}) {
    write(outside, "kept");
    fs::remove(path("out.txt"));
    fs::create_symlink(outside, path("out.txt"));
    int err = 0;
    auto file = posixFileSystem().open(path("out.txt"), mode, err);
    ASSERT_NE(file, nullptr) << err;
    ASSERT_TRUE(file->append("new", 3).ok());
    file->close();
    EXPECT_FALSE(fs::is_symlink(path("out.txt")));
    EXPECT_EQ(read(path("out.txt")), "new");
    EXPECT_EQ(read(outside), "kept");
  }
  // A dangling link is replaced too, and creates nothing where it points.
  fs::remove(path("out.txt"));
  fs::create_symlink(path("nowhere"), path("out.txt"));
  int err = 0;
  EXPECT_NE(posixFileSystem().open(path("out.txt"), OpenMode::CreateOrReplace, err), nullptr);
  EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(PosixFiles, TemporaryFileLeavesNoNameAndNeverTakesAnExistingOne) {
  int err = 0;
  auto file = posixFileSystem().open(path("work.tmp"), OpenMode::CreateTemporary, err);
  ASSERT_NE(file, nullptr) << err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(path("work.tmp"))));
  ASSERT_TRUE(file->writeAt(4, "runs", 4).ok());
  char back[4] = {};
  EXPECT_EQ(file->readAt(4, back, 4).count, 4u);
  EXPECT_EQ(std::string(back, 4), "runs");
  EXPECT_TRUE(file->close().ok());

  // A file or a link (dangling or not) in its place is an error, and is
  // left as it was.
  write(path("kept"), "kept");
  fs::create_symlink(path("kept"), path("link.tmp"));
  fs::create_symlink(path("nowhere"), path("dangling.tmp"));
  for (const char* name : {"kept", "link.tmp", "dangling.tmp"}) {
    EXPECT_EQ(posixFileSystem().open(path(name), OpenMode::CreateTemporary, err), nullptr) << name;
    EXPECT_EQ(err, EEXIST) << name;
  }
  EXPECT_EQ(read(path("kept")), "kept");
  EXPECT_TRUE(fs::is_symlink(path("link.tmp")));
  EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(PosixFiles, InputsAreReadThroughALinkAndRemovingALinkRemovesOnlyTheLink) {
  write(path("data"), "rows");
  fs::create_symlink(path("data"), path("link"));
  int err = 0;
  auto file = posixFileSystem().open(path("link"), OpenMode::SharedReadOnly, err);
  ASSERT_NE(file, nullptr);
  char buf[4];
  EXPECT_EQ(file->readAt(0, buf, sizeof buf).count, 4u);
  file.reset();
  EXPECT_EQ(posixFileSystem().remove(path("link")), 0);
  EXPECT_FALSE(fs::is_symlink(path("link")));
  EXPECT_EQ(read(path("data")), "rows");
}

TEST_F(PosixFiles, FilesTheRunWritesLeaveOtherNamesOfTheFileInTheirPlaceAlone) {
  // The name is a hard link to an input: the output is a new file, the
  // input keeps its bytes and is again its file's only name. A log with
  // one name is appended to; one with another name is started anew.
  const struct {
    OpenMode mode;
    std::string expected;
  } cases[] = {{OpenMode::CreateOrReplace, "new"}, {OpenMode::Append, "new"}};
  for (const auto& c : cases) {
    write(path("input"), "input bytes");
    fs::remove(path("out"));
    fs::create_hard_link(path("input"), path("out"));
    int err = 0;
    auto file = posixFileSystem().open(path("out"), c.mode, err);
    ASSERT_NE(file, nullptr) << err;
    ASSERT_TRUE(file->append("new", 3).ok());
    file->close();
    EXPECT_EQ(read(path("out")), c.expected);
    EXPECT_EQ(read(path("input")), "input bytes");
    EXPECT_EQ(fs::hard_link_count(path("input")), 1u);
  }
  write(path("log"), "old ");
  int err = 0;
  auto log = posixFileSystem().open(path("log"), OpenMode::Append, err);
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(log->append("entry", 5).ok());
  log->close();
  EXPECT_EQ(read(path("log")), "old entry");
}

TEST_F(PosixFiles, AHeldFileIsNeitherReplacedNorOpenedAgain) {
  write(path("held"), "holder's");
  int err = 0;
  auto holder = posixFileSystem().open(path("held"), OpenMode::ExclusiveReadOnly, err);
  ASSERT_NE(holder, nullptr);
  for (OpenMode mode : {OpenMode::CreateOrReplace, OpenMode::ExclusiveReadWrite,
                        OpenMode::ExclusiveReadOnly}) {
    EXPECT_EQ(posixFileSystem().open(path("held"), mode, err), nullptr);
    EXPECT_EQ(dosErrorCode(err), 32u) << static_cast<int>(mode);
  }
  EXPECT_EQ(read(path("held")), "holder's");
  // Read-only means read-only: the holder cannot write either.
  EXPECT_FALSE(holder->writeAt(0, "x", 1).ok());
  holder->close();
  EXPECT_NE(posixFileSystem().open(path("held"), OpenMode::CreateOrReplace, err), nullptr);
  EXPECT_EQ(read(path("held")), "");
}

TEST_F(PosixFiles, AFileKnowsWhetherItsNameStillLeadsToIt) {
  const struct {
    const char* change;
    bool named;
  } cases[] = {{"none", true},         {"removed", false},       {"replaced", false},
               {"folder", false},      {"link to it", false},    {"moved and back", true}};
  for (const auto& c : cases) {
    fs::remove_all(path("out"));
    int err = 0;
    auto file = posixFileSystem().open(path("out"), OpenMode::CreateOrReplace, err);
    ASSERT_NE(file, nullptr);
    const std::string change = c.change;
    if (change != "none") fs::rename(path("out"), path("aside"));
    if (change == "replaced") write(path("out"), "other");
    if (change == "folder") fs::create_directory(path("out"));
    if (change == "link to it") fs::create_symlink(path("aside"), path("out"));
    if (change == "moved and back") fs::rename(path("aside"), path("out"));
    const IoStatus s = file->checkName(path("out"));
    EXPECT_EQ(s.ok(), c.named) << c.change;
    if (!c.named) {
      EXPECT_EQ(s.err, ENOENT) << c.change;
    }
    file->close();
    fs::remove_all(path("aside"));
  }
}

// Putting a finished output in place replaces a file or a link, never what
// something else stands there as, nor a file another opener holds.
TEST_F(PosixFiles, RenameReplacesOnlyAFileOrALinkNobodyHolds) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directory(path("dir"));
  write(path("file"), "old");
  write(path("held"), "old");
  fs::create_symlink(path("file"), path("link"));
  int err = 0;
  auto holder = posixFileSystem().open(path("held"), OpenMode::ExclusiveReadOnly, err);
  ASSERT_NE(holder, nullptr);
  struct Case {
    const char* to;
    int expected;
  };
  for (const Case& c : {Case{"fifo", EISDIR}, Case{"dir", EISDIR}, Case{"held", EWOULDBLOCK},
                        Case{"link", 0}, Case{"file", 0}, Case{"new", 0}}) {
    write(path("part"), "new");
    EXPECT_EQ(posixFileSystem().rename(path("part"), path(c.to)), c.expected) << c.to;
    if (c.expected == 0) {
      EXPECT_EQ(read(path(c.to)), "new") << c.to;
    } else {
      fs::remove(path("part"));
    }
  }
  EXPECT_EQ(fs::status(path("fifo")).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(path("dir")));
  EXPECT_EQ(read(path("held")), "old");
  EXPECT_FALSE(fs::is_symlink(path("link")));
}

}  // namespace
}  // namespace zephranol
