// The real file system's guards: only regular files are opened, nothing
// waits in an open, and files the run writes replace a symbolic link in
// their place instead of writing through it.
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

#include "run/core/file_system.h"
#include "run/core/os_error.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

namespace fs = std::filesystem;

constexpr OpenMode kAllModes[] = {OpenMode::ExclusiveReadWrite, OpenMode::SharedReadOnly,
                                  OpenMode::CreateExclusive, OpenMode::Append,
                                  OpenMode::CreateTemporary};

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
  const std::vector<OpenMode> inputs = {OpenMode::ExclusiveReadWrite, OpenMode::SharedReadOnly};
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
  for (OpenMode mode : {OpenMode::CreateExclusive, OpenMode::Append}) {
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
  EXPECT_NE(posixFileSystem().open(path("out.txt"), OpenMode::CreateExclusive, err), nullptr);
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

}  // namespace
}  // namespace zephranol
