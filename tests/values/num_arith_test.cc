// Arithmetic: result kinds and widths, overflow into wider kinds, infinity
// and not-a-number, the logarithm, and the errors the operators raise.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "values/num_arith.h"
#include "values/number_text.h"

namespace zephranol {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

NumValue i32(std::int32_t v) { return NumValue::int32(v); }
NumValue field198(double v) { return NumValue::dbl(v, 10, 8); }
NumValue dbl2(double v) { return NumValue::dbl(v, 10, 2); }

// Records every raised error and answers with a fixed value.
struct CapturingChannel {
  ErrorChannel channel;
  std::vector<RunError> raised;
  // The handler keeps its own copy of answer but holds this, so the object must stay where it was
  // built: a copied handler would still record into the first object.
  explicit CapturingChannel(Value answer = Value{NumValue::int32(0)}) {
    channel.installHandler([this, answer](RunError& e) -> Value {
      raised.push_back(e);
      return answer;
    });
  }
};

TEST(NumArith, IntegerResultsAndTheirWidths) {
  EXPECT_EQ(addNumbers(i32(1), i32(1)), NumValue::int32(2, 10));
  EXPECT_EQ(numberToText(addNumbers(i32(1), i32(1))), "         2");
  // One past the largest Int32 moves to Int64, still ten digits and so width 10; the product below
  // has eleven digits and gets 20.
  EXPECT_EQ(addNumbers(i32(2147483647), i32(1)), NumValue::int64(2147483648LL, 10));
  EXPECT_EQ(multiplyNumbers(i32(100000), i32(100000)), NumValue::int64(10000000000LL, 20));
  // The sign takes a place: -1000000000 needs eleven characters and gets width 20, while the
  // positive sum below fits in 10.
  EXPECT_EQ(subtractNumbers(i32(-999999999), i32(1)), NumValue::int32(-1000000000, 20));
  EXPECT_EQ(addNumbers(i32(999999999), i32(1)), NumValue::int32(1000000000, 10));
  // 64-bit overflow moves to Double with decimals 0.
  NumValue big = NumValue::int64(std::numeric_limits<std::int64_t>::max(), 20);
  NumValue sum = addNumbers(big, i32(1));
  EXPECT_EQ(sum.kind, NumKind::Double);
  EXPECT_EQ(sum.real, 9223372036854775808.0);
  EXPECT_EQ(sum.width, 20);
  EXPECT_EQ(sum.decimals, 0);
  // Int64 times an integer: truncated back to the smallest kind that holds it.
  EXPECT_EQ(multiplyNumbers(NumValue::int64(3000000000LL, 10), i32(0)), NumValue::int32(0, 10));
  EXPECT_EQ(multiplyNumbers(NumValue::int64(3000000000LL, 10), i32(2)),
            NumValue::int64(6000000000LL, 10));
  NumValue huge = multiplyNumbers(big, i32(4));
  EXPECT_EQ(huge.kind, NumKind::Double);
  // Overflow in a product gives the default number of decimals, unlike the sum above, which gives
  // 0.
  EXPECT_EQ(huge.decimals, kDefaultDecimals);
}

TEST(NumArith, DecimalsOfMixedResults) {
  // A sum keeps the 8 decimals of its more precise operand, a product adds them up (8 + 8 = 16),
  // and a quotient takes the default even when an operand has 8.
  EXPECT_EQ(addNumbers(field198(1.5), i32(1)), NumValue::dbl(2.5, 10, 8));
  EXPECT_EQ(multiplyNumbers(field198(1.5), field198(2.0)).decimals, 16);
  EXPECT_EQ(divideNumbers(field198(1.5), i32(3)).decimals, kDefaultDecimals);
  // Integers divide to a Double even when nothing remains: 6/3 prints as 2.00. Width 10 counts the
  // places before the point, so the text is 10 + 1 + 2 = 13 characters long.
  EXPECT_EQ(divideNumbers(i32(7), i32(2)), NumValue::dbl(3.5, 10, 2));
  EXPECT_EQ(numberToText(divideNumbers(i32(7), i32(2))), "         3.50");
  EXPECT_EQ(numberToText(divideNumbers(i32(6), i32(3))), "         2.00");
}

TEST(NumArith, FloatWidthRule) {
  // The limits are 9999999999 and -999999999, the outermost whole numbers of ten characters
  // counting the minus sign. The fraction takes part in the comparison, so half a unit beyond
  // widens to 20. Not-a-number stays at 10, both infinities take 20.
  EXPECT_EQ(doubleResult(9999999999.0, 0).width, 10);
  EXPECT_EQ(doubleResult(9999999999.5, 0).width, 20);
  EXPECT_EQ(doubleResult(-999999999.0, 0).width, 10);
  EXPECT_EQ(doubleResult(-999999999.5, 0).width, 20);
  EXPECT_EQ(doubleResult(kNaN, 0).width, 10);
  EXPECT_EQ(doubleResult(kInf, 0).width, 20);
  EXPECT_EQ(doubleResult(-kInf, 0).width, 20);
}

TEST(NumArith, Negation) {
  EXPECT_EQ(negateNumber(i32(5)), NumValue::int32(-5, 10));
  // The integer ranges are lopsided: -2^31 has no positive counterpart in Int32 and goes to Int64;
  // -2^63 has none in Int64 and goes to Double.
  EXPECT_EQ(negateNumber(i32(std::numeric_limits<std::int32_t>::min())),
            NumValue::int64(2147483648LL, 10));
  NumValue minus = negateNumber(NumValue::int64(std::numeric_limits<std::int64_t>::min(), 20));
  EXPECT_EQ(minus, NumValue::dbl(9223372036854775808.0, 20, 0));
  EXPECT_EQ(negateNumber(NumValue::dbl(1.25, 10, 3)), NumValue::dbl(-1.25, 10, 3));
}

// Equality must not pass through double: 2^53 + 1 would round to 2^53 and match.
TEST(NumArith, ComparisonIgnoresFormatAndNaN) {
  EXPECT_TRUE(compareNumbers(i32(2), dbl2(2.0), CompareOp::Equal));
  EXPECT_TRUE(compareNumbers(i32(2), dbl2(2.5), CompareOp::Less));
  EXPECT_TRUE(compareNumbers(dbl2(2.5), i32(2), CompareOp::GreaterEqual));
  // Exact: 2^53 + 1 is not equal to the double 2^53.
  EXPECT_FALSE(compareNumbers(NumValue::int64((1LL << 53) + 1, 20), dbl2(9007199254740992.0),
                              CompareOp::Equal));
  // Each operator gives false here, so LessEqual cannot be computed as the negation of Greater.
  for (CompareOp op : {CompareOp::Equal, CompareOp::Less, CompareOp::LessEqual,
                       CompareOp::Greater, CompareOp::GreaterEqual}) {
    EXPECT_FALSE(compareNumbers(dbl2(kNaN), dbl2(kNaN), op));
    EXPECT_FALSE(compareNumbers(dbl2(kNaN), i32(1), op));
    EXPECT_FALSE(compareNumbers(i32(1), dbl2(kNaN), op));
  }
}

TEST(NaturalLog, ZeroNegativeAndOrdinaryArguments) {
  // Negative arguments give minus infinity just as zero does, where std::log would give
  // not-a-number.
  for (double x : {0.0, -0.0, -1.0, -kInf}) {
    EXPECT_EQ(naturalLog(dbl2(x)), NumValue::dbl(-kInf, 20, 2)) << x;
  }
  EXPECT_EQ(naturalLog(i32(0)), NumValue::dbl(-kInf, 20, 2));
  EXPECT_EQ(naturalLog(i32(1)), NumValue::dbl(0.0, 10, 2));
  EXPECT_EQ(naturalLog(i32(2)), NumValue::dbl(0.6931471805599453, 10, 2));
}

TEST(NumArith, InfinityAndNaNPropagate) {
  NumValue lnZero = naturalLog(i32(0));
  // Zero times infinity is not-a-number in IEEE arithmetic, which is why a divergence term with Q
  // = 0 becomes not-a-number below.
  EXPECT_TRUE(std::isnan(multiplyNumbers(dbl2(0.0), lnZero).real));
  EXPECT_EQ(multiplyNumbers(dbl2(0.5), lnZero).real, -kInf);
  EXPECT_EQ(addNumbers(lnZero, i32(3)).real, -kInf);
  EXPECT_TRUE(std::isnan(addNumbers(dbl2(kNaN), i32(3)).real));
  EXPECT_EQ(divideNumbers(NumValue::dbl(kInf, 20, 2), dbl2(-2.0)).real, -kInf);
}

// One step of the divergence sum, as the analysis computes it:
// I + (Q * ln(Q / P)) / ln 2, with a zero divisor answered by Int32 0.
NumValue divergenceStep(ErrorChannel& ch, const NumValue& q, const NumValue& p,
                        const NumValue& sum) {
  // Dereferenced unchecked, so the channel must give an answer and not end the run; the std::get
  // below also needs that answer to be a number.
  Value t1 = *evalDivide(ch, Value{q}, Value{p});
  NumValue t2 = naturalLog(std::get<NumValue>(t1));
  NumValue t3 = multiplyNumbers(q, t2);
  NumValue t5 = divideNumbers(t3, naturalLog(i32(2)));
  return addNumbers(sum, t5);
}

TEST(NumArith, DivergenceStepCells) {
  ErrorChannel ch;  // the silent zero-divisor answer
  NumValue start = i32(0);
  // 0.25 / 0.5 is 0.5, ln 0.5 / ln 2 is -1, and times 0.25 that gives -0.25. The product carries 2
  // + 2 decimals and the division sets the count back to 2.
  NumValue both = divergenceStep(ch, dbl2(0.25), dbl2(0.5), start);
  EXPECT_TRUE(std::isfinite(both.real));
  EXPECT_EQ(both.decimals, 2);
  EXPECT_DOUBLE_EQ(both.real, -0.25);
  EXPECT_TRUE(std::isnan(divergenceStep(ch, dbl2(0.0), dbl2(0.5), start).real));
  // The zero divisor is answered with 0, and ln 0 is minus infinity; times 0.5 it stays so. With Q
  // = 0 the same logarithm is multiplied by zero instead.
  NumValue qOnly = divergenceStep(ch, dbl2(0.5), dbl2(0.0), start);
  EXPECT_EQ(qOnly.real, -kInf);
  EXPECT_EQ(qOnly.decimals, 2);
  EXPECT_TRUE(std::isnan(divergenceStep(ch, dbl2(0.5), dbl2(0.0), dbl2(kNaN)).real));
  EXPECT_TRUE(std::isnan(divergenceStep(ch, dbl2(0.0), dbl2(0.0), start).real));
  // Once infinite, a later finite term keeps it so; a later NaN term makes it NaN.
  EXPECT_EQ(divergenceStep(ch, dbl2(0.25), dbl2(0.5), qOnly).real, -kInf);
  EXPECT_TRUE(std::isnan(divergenceStep(ch, dbl2(0.0), dbl2(0.5), qOnly).real));
}

TEST(NumOperators, ZeroDivisorTakesTheHandlersValue) {
  // Value and width differ from the silent answer, Int32 0, so the result shows whose value was
  // taken.
  CapturingChannel c(Value{NumValue::int32(7, 3)});
  auto r = evalDivide(c.channel, Value{i32(1)}, Value{i32(0)});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Value{NumValue::int32(7, 3)});
  // Negative zero also counts as a zero divisor, hence the second recorded error.
  auto nanZero = evalDivide(c.channel, Value{dbl2(0.0)}, Value{dbl2(-0.0)});
  ASSERT_TRUE(nanZero);
  ASSERT_EQ(c.raised.size(), 2u);
  const RunError& e = c.raised[0];
  EXPECT_EQ(e.subSystem, "BASE");
  EXPECT_EQ(e.genCode, 5u);
  EXPECT_EQ(e.subCode, 1340u);
  EXPECT_EQ(e.operation, "/");
  EXPECT_EQ(e.description, "Zero divisor");
  EXPECT_TRUE(e.canSubstitute);
  EXPECT_EQ(e.args.size(), 2u);
  // A not-a-number divisor is not zero.
  auto nanDivisor = evalDivide(c.channel, Value{i32(1)}, Value{dbl2(kNaN)});
  EXPECT_TRUE(std::isnan(std::get<NumValue>(*nanDivisor).real));
  EXPECT_EQ(c.raised.size(), 2u);
}

TEST(NumOperators, DefaultAnswerToZeroDivisorIsIntegerZero) {
  ErrorChannel ch;
  EXPECT_EQ(evalDivide(ch, Value{i32(1)}, Value{i32(0)}), std::optional<Value>(Value{i32(0)}));
}

TEST(NumOperators, ArgumentErrors) {
  struct Case {
    const char* operation;
    unsigned subCode;
    // A plain function pointer, so the wrappers in the table must capture nothing; the comparisons
    // need one to fix their extra operator argument.
    std::optional<Value> (*apply)(ErrorChannel&, const Value&, const Value&);
  };
  const Case cases[] = {
      {"+", 1081, evalAdd},
      {"-", 1082, evalSubtract},
      {"*", 1083, evalMultiply},
      {"/", 1084, evalDivide},
      {"<=", 1074,
       [](ErrorChannel& ch, const Value& a, const Value& b) {
         return evalCompare(ch, a, b, CompareOp::LessEqual);
       }},
      {"=", 1071,
       [](ErrorChannel& ch, const Value& a, const Value& b) {
         return evalCompare(ch, a, b, CompareOp::Equal);
       }},
  };
  for (const Case& k : cases) {
    CapturingChannel c(Value{true});
    // The text "3" is not converted to a number. The handler's true becomes the result even of
    // arithmetic.
    auto r = k.apply(c.channel, Value{std::string("3")}, Value{i32(1)});
    ASSERT_EQ(c.raised.size(), 1u) << k.operation;
    EXPECT_EQ(r, std::optional<Value>(Value{true})) << k.operation;
    const RunError& e = c.raised[0];
    EXPECT_EQ(e.subSystem, "BASE");
    EXPECT_EQ(e.genCode, 1u);
    EXPECT_EQ(e.description, "Argument error");
    EXPECT_EQ(e.subCode, k.subCode);
    EXPECT_EQ(e.operation, k.operation);
    EXPECT_TRUE(e.canSubstitute);
    EXPECT_EQ(e.args.size(), 2u);
  }
  CapturingChannel c;
  // Negation shares the "-" name with subtraction but has its own subcode, 1080 against 1082, and
  // passes one argument.
  evalNegate(c.channel, Value{false});
  ASSERT_EQ(c.raised.size(), 1u);
  EXPECT_EQ(c.raised[0].subCode, 1080u);
  EXPECT_EQ(c.raised[0].operation, "-");
  EXPECT_EQ(c.raised[0].args.size(), 1u);
}

TEST(NumOperators, TextsConcatenateAndCompare) {
  ErrorChannel ch;
  EXPECT_EQ(evalAdd(ch, Value{std::string("ab")}, Value{std::string("c")}),
            std::optional<Value>(Value{std::string("abc")}));
  // "DX" counts as equal to "D", so Equal on texts does not compare whole texts.
  EXPECT_EQ(evalCompare(ch, Value{std::string("DX")}, Value{std::string("D")}, CompareOp::Equal),
            std::optional<Value>(Value{true}));
}

TEST(NumOperators, NothingWhenTheRunEnds) {
  ErrorChannel ch;
  // The false returned here is not taken as a substitute: once the end is requested, the result is
  // empty.
  ch.installHandler([&](RunError&) -> Value {
    ch.requestEnd(1);
    return false;
  });
  EXPECT_FALSE(evalAdd(ch, Value{true}, Value{i32(1)}).has_value());
}

}  // namespace
}  // namespace zephranol
