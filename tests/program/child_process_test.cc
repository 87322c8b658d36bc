// Work in a child process: its result handed back whole, its own failure
// passed on, a crash or an abort of it and a child that runs too long each
// turned into one line.
#include "program/child_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

namespace zephranol {
namespace {

constexpr std::chrono::seconds kAmple{120};

TEST(ChildProcess, HandsBackTheResultWhole) {
  const std::string large(10 << 20, 'x');
  for (const std::string& expected : {std::string("R"), std::string("picture"), large}) {
    std::string problem;
    const auto result = inChildProcess([&](std::string&) { return std::optional(expected); },
                                       kAmple, "the work", problem);
    ASSERT_TRUE(result) << problem;
    EXPECT_EQ(*result, expected);
  }
}

TEST(ChildProcess, EachFailureIsOneLine) {
  const struct {
    const char* name;
    ChildWork work;
    std::string problem;
  } cases[] = {
      {"its own failure",
       [](std::string& why) {
         why = "no room for the key";
         return std::optional<std::string>();
       },
       "no room for the key"},
      {"an abort", [](std::string&) -> std::optional<std::string> { std::abort(); },
       "the work ended by signal 6 (Aborted); nothing was written"},
      {"a crash",
       [](std::string&) -> std::optional<std::string> {
         // A sanitizer's own handler would turn the crash into an exit.
         std::signal(SIGSEGV, SIG_DFL);
         std::raise(SIGSEGV);
         return std::nullopt;
       },
       "the work ended by signal 11 (Segmentation fault); nothing was written"},
      {"an exit", [](std::string&) -> std::optional<std::string> { _exit(3); },
       "the work ended with status 3; nothing was written"},
      {"memory running out",
       [](std::string&) -> std::optional<std::string> { throw std::bad_alloc(); },
       "memory ran out"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(inChildProcess(c.work, kAmple, "the work", problem)) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
  }
}

TEST(ChildProcess, AChildPastTheLimitIsStopped) {
  std::string problem;
  const auto result = inChildProcess(
      [](std::string&) -> std::optional<std::string> {
        for (;;) ::pause();
      },
      std::chrono::seconds(1), "the work", problem);
  EXPECT_FALSE(result);
  EXPECT_EQ(problem, "the work took longer than 1 seconds and was stopped; nothing was written");
}

}  // namespace
}  // namespace zephranol
