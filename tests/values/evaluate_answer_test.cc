// Evaluating typed answers: the subset of expressions, the formats of their
// results, and the order and content of the errors they raise.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "values/evaluate_answer.h"

namespace zephranol {
namespace {

// A channel whose handler records each raised error and answers `answer`,
// and a resolver over a fixed set of variables that raises the missing-name
// error itself.
class EvaluateAnswer : public ::testing::Test {
 protected:
  // The handler reads answer when an error is raised, so a test can change it after construction.
  // Both callbacks hold this, so they are valid only as long as the fixture.
  EvaluateAnswer() {
    errors.installHandler([this](RunError& e) -> Value {
      raised.push_back(e);
      return answer;
    });
    // Each lookup is noted before the search, so looked also shows the names that were missing.
    // After the error the handler's answer is dropped and nothing is returned, whatever it was.
    resolve = [this](const std::string& name) -> std::optional<Value> {
      looked.push_back(name);
      // An exact search: variables must be keyed in upper case, the form in which the evaluator
      // hands over names.
      auto it = variables.find(name);
      if (it != variables.end()) return it->second;
      RunError e = makeError("BASE", gen::kVariableMissing, 1003, name);
      e.canRetry = true;
      errors.raiseError(e);
      return std::nullopt;
    };
  }
  std::optional<Value> eval(std::string_view text) { return evaluateAnswer(errors, text, resolve); }

  ErrorChannel errors;
  std::vector<RunError> raised;
  Value answer = Value{false};
  std::map<std::string, Value> variables;
  std::vector<std::string> looked;
  NameResolver resolve;
};

struct AnswerCase {
  std::string text;
  NumValue expected;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << '"' << c.text << "\" as ";
  PrintTo(c.expected, out);
}

class AnswerValues : public EvaluateAnswer, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerValues, Evaluates) {
  auto r = eval(GetParam().text);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Value{GetParam().expected}) << GetParam().text;
  EXPECT_TRUE(raised.empty());
}

// 8/4/2 is 1 and 2-3-4 is -5, which pins grouping from the left; from the right they would be 4
// and 3. A quotient without remainder comes back as Int32 (8/4 is 2), while 10/4 is a Double with
// two decimals. Literals keep their written decimals, so 1.50 has two and .5 has one, and
// 3000000000 exceeds Int32 and becomes Int64.
INSTANTIATE_TEST_SUITE_P(
    Subset, AnswerValues,
    ::testing::Values(AnswerCase{"3", NumValue::int32(3)}, AnswerCase{" 3 ", NumValue::int32(3)},
                      AnswerCase{"(3)", NumValue::int32(3)}, AnswerCase{"2*5", NumValue::int32(10)},
                      AnswerCase{"2+3*4", NumValue::int32(14)},
                      AnswerCase{"(2+3)*4", NumValue::int32(20)},
                      AnswerCase{"8/4/2", NumValue::int32(1)}, AnswerCase{"8/4", NumValue::int32(2)},
                      AnswerCase{"10/4", NumValue::dbl(2.5, 10, 2)},
                      AnswerCase{"2-3-4", NumValue::int32(-5)},
                      AnswerCase{"-2*3", NumValue::int32(-6)}, AnswerCase{"+5", NumValue::int32(5)},
                      AnswerCase{"-1", NumValue::int32(-1)}, AnswerCase{"- -\t1", NumValue::int32(1)},
                      AnswerCase{"1.50", NumValue::dbl(1.5, 10, 2)},
                      AnswerCase{".5", NumValue::dbl(0.5, 10, 1)},
                      AnswerCase{"3000000000", NumValue::int64(3000000000LL, 10)},
                      AnswerCase{"1000000000", NumValue::int32(1000000000, 20)}),
    [](const auto& info) { return testsupport::textName(info.param.text); });

TEST_F(EvaluateAnswer, DivisionByZeroGivesTheDefaultAnswer) {
  // Calls evaluateAnswer directly because eval is tied to errors, whose handler would answer
  // false.
  ErrorChannel quiet;  // the silent zero-divisor answer
  EXPECT_EQ(evaluateAnswer(quiet, "1/0", resolve), std::optional<Value>(Value{NumValue::int32(0)}));
}

TEST_F(EvaluateAnswer, SyntaxErrors) {
  // A number that none of the texts below contains, so a result of 9 shows that the handler's
  // answer was taken.
  answer = Value{NumValue::int32(9)};
  for (std::string text : {"3.", "3 4", "1e5", "3+", "(3", "+", "", "2 $ 3", "3)", "."}) {
    // One fixture serves the whole loop; without clearing, the second text would find two errors.
    raised.clear();
    looked.clear();
    auto r = eval(text);
    ASSERT_EQ(raised.size(), 1u) << text;
    const RunError& e = raised[0];
    EXPECT_EQ(e.subSystem, "BASE");
    EXPECT_EQ(e.genCode, 7u);
    EXPECT_EQ(e.subCode, 1449u);
    EXPECT_EQ(e.description, "Syntax error");
    EXPECT_EQ(e.operation, "&");
    EXPECT_TRUE(e.canSubstitute);
    ASSERT_EQ(e.args.size(), 1u);
    EXPECT_EQ(e.args[0], Value{text});
    EXPECT_EQ(r, std::optional<Value>(answer)) << text;
    EXPECT_TRUE(looked.empty()) << text;
  }
}

TEST_F(EvaluateAnswer, SyntaxErrorComesBeforeAnyLookup) {
  // The name stands before the fault, so an evaluator that looked names up while parsing would
  // already have asked for ABC.
  eval("abc + (");
  EXPECT_TRUE(looked.empty());
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].genCode, 7u);
}

TEST_F(EvaluateAnswer, NamesResolveInUpperCaseLeftToRight) {
  variables["VROW"] = Value{NumValue::int32(10)};
  auto r = eval("vrow");
  EXPECT_EQ(r, std::optional<Value>(Value{NumValue::int32(10)}));
  looked.clear();
  // Quit on the missing name: the run ends and the evaluation stops.
  errors.installHandler([this](RunError& e) -> Value {
    raised.push_back(e);
    errors.requestEnd(1);
    return false;
  });
  auto missing = eval("abc + vrow");
  EXPECT_FALSE(missing.has_value());
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].operation, "ABC");
  EXPECT_EQ(raised[0].description, "Variable does not exist");
  EXPECT_EQ(looked, std::vector<std::string>{"ABC"});  // evaluation stopped there
}

TEST_F(EvaluateAnswer, StopsWhenTheRunEnds) {
  errors.installHandler([this](RunError&) -> Value {
    errors.requestEnd(1);
    return false;
  });
  // Without the request to end, a syntax error would yield the handler's false; here the result is
  // empty.
  EXPECT_FALSE(eval("3 4").has_value());
}

}  // namespace
}  // namespace zephranol
