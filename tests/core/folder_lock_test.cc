// The working folder held by one run at a time.
#include "core/folder_lock.h"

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

}  // namespace
}  // namespace zephranol
