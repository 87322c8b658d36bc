// Outputs written whole: outputs that belong together are all written
// before any is put in place, so a failure in one leaves every earlier
// output as it was and no temporary file behind.
#include "core/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/faulty_file_system.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

using testsupport::FaultyFileSystem;
using testsupport::ScratchDir;
using testsupport::readBytes;

void put(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

TEST(WholeFile, AFailedSecondOutputLeavesBothEarlierOnes) {
  ScratchDir dir;
  const std::string net = (dir.path() / "histcite.net").string();
  const std::string csv = (dir.path() / "papers.csv").string();
  put(net, "old net");
  put(csv, "old csv");
  FaultyFileSystem files;
  files.target = "papers.csv";
  files.writesBeforeFailure = 0;
  const auto problem = writeFilesWhole(files, {{net, "new net"}, {csv, "new csv"}});
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(*problem, csv + " cannot be written: No space left on device");
  EXPECT_EQ(readBytes(net), "old net");
  EXPECT_EQ(readBytes(csv), "old csv");
  EXPECT_FALSE(std::filesystem::exists(partName(net)));
  EXPECT_FALSE(std::filesystem::exists(partName(csv)));
}

TEST(WholeFile, AllPutInPlace) {
  ScratchDir dir;
  const std::string net = (dir.path() / "histcite.net").string();
  const std::string csv = (dir.path() / "papers.csv").string();
  put(net, "old net");
  FaultyFileSystem files;
  EXPECT_FALSE(writeFilesWhole(files, {{net, "new net"}, {csv, "new csv"}}).has_value());
  EXPECT_EQ(readBytes(net), "new net");
  EXPECT_EQ(readBytes(csv), "new csv");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace zephranol
