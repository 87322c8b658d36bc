// Raising errors: handler answers, tries, the nesting limit, silent answers.
#include "core/error_channel.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

// Handlers installed in an ErrorChannel play the user's part, and the tests check what raiseError
// makes of each reply: true means Retry, false means Default, and an end requested meanwhile means
// Break. The same RunError goes through handler and caller, so its flags must be set before the
// raise. Failures with no way on reach the unrecoverable handler, which throws here to get back to
// the test. The last test checks only the message text built from a record.
TEST(ErrorChannel, RetryAndDefaultFollowTheFlags) {
  ErrorChannel ch;
  int calls = 0;
  // The count goes up before the comparison, so calls 1 and 2 answer true and call 3 answers
  // false.
  ch.installHandler([&](RunError&) -> Value { return ++calls < 3; });
  RunError e = makeError("DBFNTX", gen::kOpen, 1001, "", "Matr3.dbf", 2);
  e.canRetry = e.canDefault = true;
  EXPECT_EQ(ch.raiseError(e), ErrorAction::Retry);
  EXPECT_EQ(ch.raiseError(e), ErrorAction::Retry);
  EXPECT_EQ(ch.raiseError(e), ErrorAction::Default);
  // Tries are counted in the caller's own record, so all three raises must use the same e.
  EXPECT_EQ(e.tries, 3);
}

TEST(ErrorChannel, EndRequestedGivesBreak) {
  ErrorChannel ch;
  ch.installHandler([&](RunError&) -> Value {
    // The request outweighs the false returned after it: the raise gives Break, and
    // raiseErrorForValue an empty optional.
    ch.requestEnd(1);
    return false;
  });
  RunError e = makeError("BASE", gen::kSyntax, 1449, "&");
  EXPECT_EQ(ch.raiseError(e), ErrorAction::Break);
  EXPECT_FALSE(ch.raiseErrorForValue(e).has_value());
  EXPECT_EQ(ch.exitStatus(), 1);
}

TEST(ErrorChannel, CountsTheDialogsShownByCode) {
  ErrorChannel ch;
  ch.installHandler([](RunError& e) -> Value {
    if (auto silent = silentAnswer(e)) return *silent;
    return false;
  });
  RunError width = makeError("DBFNTX", gen::kDataWidth, 1021, "MATR2");
  width.canDefault = true;
  EXPECT_EQ(ch.raiseError(width), ErrorAction::Default);
  EXPECT_EQ(ch.raiseError(width), ErrorAction::Default);
  // A zero divisor is answered without a dialog.
  RunError zero = makeError("BASE", gen::kZeroDivisor, 1340, "/");
  zero.canSubstitute = true;
  EXPECT_TRUE(ch.raiseErrorForValue(zero).has_value());
  EXPECT_EQ(ch.dialogsShown(gen::kDataWidth), 2);
  EXPECT_EQ(ch.dialogsShown(gen::kZeroDivisor), 0);
  EXPECT_EQ(ch.dialogsShown(gen::kOpen), 0);
}

TEST(ErrorChannel, SilentAnswers) {
  RunError zero = makeError("BASE", gen::kZeroDivisor, 1340, "/");
  zero.canSubstitute = true;
  auto a = silentAnswer(zero);
  ASSERT_TRUE(a && isNumber(*a));
  EXPECT_EQ(std::get<NumValue>(*a).integer, 0);
  EXPECT_EQ(std::get<NumValue>(*a).width, 10);
  RunError inUse = makeError("DBFNTX", gen::kOpen, 1001, "", "Matr1.dbf", 32);
  inUse.canDefault = true;
  // A silent false is an answer in itself, unlike the empty optional below, which leaves the
  // question to a dialog.
  EXPECT_EQ(silentAnswer(inUse), std::optional<Value>(Value{false}));
  EXPECT_FALSE(silentAnswer(makeError("BASE", gen::kSyntax, 1449)).has_value());
}

TEST(ErrorChannel, AHeldFileGivenUpIsRememberedOnce) {
  // An input skipped without a dialog and an output given up in one are
  // both remembered, once, in order; a Retry, a Quit or another code is not.
  ErrorChannel ch;
  bool answer = false;
  ch.installHandler([&](RunError& e) -> Value {
    if (auto silent = silentAnswer(e)) return *silent;
    return answer;
  });
  const struct {
    unsigned genCode;
    const char* file;
    unsigned osCode;
    bool retry;
  } raised[] = {
      {gen::kCreate, "citing.ntx", 32, false}, {gen::kOpen, "Matr1.dbf", 32, false},
      {gen::kCreate, "iij.dbf", 32, true},     {gen::kCreate, "post.dbf", 5, false},
      {gen::kCreate, "citing.ntx", 32, false},
  };
  for (const auto& r : raised) {
    RunError e = makeError("DBFNTX", r.genCode, 1004, "", r.file, r.osCode);
    e.canRetry = e.canDefault = true;
    // The handler captured answer by reference, so it must be set before the raise.
    answer = r.retry;
    ch.raiseError(e);
  }
  // Of the five raises, iij.dbf was retried, post.dbf failed with code 5, and the second
  // citing.ntx is a duplicate.
  EXPECT_EQ(ch.filesInUse(), (std::vector<std::string>{"citing.ntx", "Matr1.dbf"}));
}

TEST(ErrorChannel, WrongAnswerIsUnrecoverable) {
  ErrorChannel ch;
  int number = 0;
  ch.installUnrecoverableHandler([&](int n, const std::string&) {
    number = n;
    // Throwing the number carries control out of raiseError, where EXPECT_THROW catches it.
    throw n;
  });
  ch.installHandler([](RunError&) -> Value { return true; });
  RunError e = makeError("BASE", gen::kSyntax, 1449, "&");  // no Retry allowed
  EXPECT_THROW(ch.raiseError(e), int);
  EXPECT_EQ(number, kErrorRecoveryFailure);
}

TEST(ErrorChannel, NinthNestedRaiseIsUnrecoverable) {
  ErrorChannel ch;
  int number = 0;
  ch.installUnrecoverableHandler([&](int n, const std::string&) {
    number = n;
    throw n;
  });
  int depth = 0;
  ch.installHandler([&](RunError& e) -> Value {
    ++depth;
    // Each level raises its own copy, and raising it enters this same handler again.
    RunError inner = e;
    ch.raiseError(inner);
    return false;
  });
  RunError e = makeError("BASE", gen::kSyntax, 1449, "&");
  e.canDefault = true;
  EXPECT_THROW(ch.raiseError(e), int);
  EXPECT_EQ(number, kTooManyRecursiveErrors);
  // The raise beyond the limit fails before its handler call, so the handler ran exactly
  // kMaxNestedRaises times.
  EXPECT_EQ(depth, kMaxNestedRaises);
}

TEST(RunErrorMessage, Format) {
  RunError e = makeError("DBFNTX", gen::kOpen, 1001, "", "Matr3.dbf", 2);
  EXPECT_EQ(formatErrorMessage(e), "Error DBFNTX/1001  Open error: Matr3.dbf");
  EXPECT_EQ(formatErrorMessage(makeError("BASE", gen::kSyntax, 1449, "&")),
            "Error BASE/1449  Syntax error: &");
  // A file name of blanks counts as none, so the message ends with the operation.
  EXPECT_EQ(formatErrorMessage(makeError("BASE", gen::kArgument, 1074, "<=", "  ")),
            "Error BASE/1074  Argument error: <=");
  EXPECT_EQ(formatErrorMessage(makeError("BASE", 9, 5)), "Error BASE/5");
}

}  // namespace
}  // namespace zephranol
