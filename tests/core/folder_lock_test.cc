// The working folder held by one run at a time.
#include "core/folder_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace zephranol {
namespace {

// Whether a separate process could take the folder now.
int holdInChild() {
  const pid_t child = ::fork();
  if (child == 0) _exit(holdWorkingFolder());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FolderLock, OneProcessHoldsTheFolderAndItsEndFreesIt) {
  testsupport::WorkingScratchDir first("zephranol-folder");
  // A process that took the folder and ended has let it go.
  EXPECT_EQ(holdInChild(), 0);
  EXPECT_EQ(holdInChild(), 0);
  ASSERT_EQ(holdWorkingFolder(), 0);
  EXPECT_EQ(holdInChild(), EWOULDBLOCK);
  // Another folder is free all the same.
  testsupport::WorkingScratchDir second("zephranol-folder");
  EXPECT_EQ(holdInChild(), 0);
}

// A folder its user may write and enter but not read (mode 0300) is held
// all the same: a second process of that user is refused.
TEST(FolderLock, AFolderThatCannotBeReadIsHeldToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  testsupport::WorkingScratchDir folder("zephranol-folder");
  ASSERT_EQ(::chown(".", kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(".", 0300), 0);
  const auto asNobody = [] {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(255);
      _exit(holdWorkingFolder());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(asNobody(), 0);  // held, though not readable
  ASSERT_EQ(holdWorkingFolder(), 0);
  EXPECT_EQ(asNobody(), EWOULDBLOCK);
  ASSERT_EQ(::chmod(".", 0700), 0);
}

}  // namespace
}  // namespace zephranol
