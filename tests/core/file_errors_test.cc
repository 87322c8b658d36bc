// File errors: the record built from errno, and the open that is tried
// again on Retry.
#include "core/file_errors.h"

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

namespace zephranol {
namespace {

// Checks how an errno becomes a RunError and how openWithRetry puts that record to the error
// handler after a failed open. FailingOpens plays back a list of errnos and notes every open asked
// of it, then hands out a NullHandle, whose calls do nothing, because only the opening matters
// here. The handler's scripted answers decide whether another open follows, and the noted opens
// are then compared with the errors raised.
class NullHandle final : public FileHandle {
 public:
  IoStatus readAt(std::uint64_t, void*, std::size_t) override { return {}; }
  IoStatus writeAt(std::uint64_t, const void*, std::size_t) override { return {}; }
  IoStatus append(const void*, std::size_t) override { return {}; }
  IoStatus fileSize(std::uint64_t&) override { return {}; }
  IoStatus truncate(std::uint64_t) override { return {}; }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }
};

// Its next opens fail with the given errnos, in order; then they succeed.
class FailingOpens final : public FileSystem {
 public:
  explicit FailingOpens(std::vector<int> failures) : failures_(std::move(failures)) {}
  std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) override {
    // Noted before the outcome is known, so failed opens count as well.
    opens.push_back({name, mode});
    if (next_ < failures_.size()) {
      // The index moves only on a failure; once it reaches the end of the list, every later open
      // succeeds.
      err = failures_[next_++];
      return nullptr;
    }
    return std::make_unique<NullHandle>();
  }
  int remove(const std::string&) override { return 0; }
  bool exists(const std::string&) override { return true; }

  struct Open {
    std::string name;
    OpenMode mode;
  };
  std::vector<Open> opens;

 private:
  std::vector<int> failures_;
  std::size_t next_ = 0;
};

TEST(FileError, CarriesTheFileAndTheOperatingSystemsCode) {
  const struct {
    int err;
    unsigned osCode;
  } cases[] = {{0, 0}, {ENOENT, 2}, {EACCES, 5}, {EWOULDBLOCK, 32}};
  for (const auto& c : cases) {
    const RunError e = fileError("SDF", gen::kRead, 1010, "histcite.net", c.err);
    EXPECT_EQ(e.subSystem, "SDF");
    EXPECT_EQ(e.genCode, gen::kRead);
    EXPECT_EQ(e.subCode, 1010u);
    EXPECT_EQ(e.fileName, "histcite.net");
    // The operation stays empty, so the message below ends with the file name.
    EXPECT_EQ(e.operation, "");
    EXPECT_EQ(e.osCode, c.osCode) << c.err;
    EXPECT_EQ(formatErrorMessage(e), "Error SDF/1010  Read error: histcite.net");
  }
}

TEST(OpenWithRetry, AsksAfterEachFailureAndOpensAgainOnRetry) {
  // In the second row ENOENT raises code 2 and is retried, EACCES raises code 5 and is retried,
  // and the third open succeeds.
  const struct {
    std::vector<int> failures;
    std::vector<bool> answers;  // true: Retry, false: Default
    bool opened;
    std::vector<unsigned> raisedCodes;
  } cases[] = {
      {{}, {}, true, {}},
      {{ENOENT, EACCES}, {true, true}, true, {2, 5}},
      {{EWOULDBLOCK}, {false}, false, {32}},
      {{ENOENT, ENOENT}, {true, false}, false, {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures.size());
    FailingOpens files(c.failures);
    ErrorChannel errors;
    std::vector<unsigned> raisedCodes;
    std::vector<std::uint16_t> tries;
    errors.installHandler([&](RunError& e) -> Value {
      EXPECT_TRUE(e.canRetry);
      EXPECT_TRUE(e.canDefault);
      EXPECT_EQ(formatErrorMessage(e), "Error DBFNTX/1001  Open error: Matr1.dbf");
      raisedCodes.push_back(e.osCode);
      tries.push_back(e.tries);
      // The code was pushed just above, so size minus 1 is this raise's index; at() throws if
      // there are more raises than answers.
      return c.answers.at(raisedCodes.size() - 1);
    });
    // The record is passed without an errno; the codes seen by the handler come from the failed
    // opens.
    auto file = openWithRetry(errors, files, "Matr1.dbf", OpenMode::ExclusiveReadWrite,
                              fileError("DBFNTX", gen::kOpen, 1001, "Matr1.dbf"));
    EXPECT_EQ(file != nullptr, c.opened);
    EXPECT_EQ(raisedCodes, c.raisedCodes);
    // One record over all the tries.
    for (std::size_t i = 0; i < tries.size(); ++i) EXPECT_EQ(tries[i], i + 1);
    // Each raise follows one failed open, and a success adds one more: the second row gives 2 + 1
    // = 3 opens, the last row 2 + 0.
    ASSERT_EQ(files.opens.size(), c.raisedCodes.size() + (c.opened ? 1 : 0));
    for (const auto& o : files.opens) {
      EXPECT_EQ(o.name, "Matr1.dbf");
      EXPECT_EQ(o.mode, OpenMode::ExclusiveReadWrite);
    }
  }
}

}  // namespace
}  // namespace zephranol
