// The arithmetic and comparison operators over any value: operands of the
// wrong kind and zero divisors become RunErrors raised where they happen,
// and the handler's answer becomes the operator's result.
#include <string>
#include <utility>

#include "values/num_arith.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

const char kBase[] = "BASE";

// Subsystem codes of the argument errors, one per operator.
constexpr unsigned kNegateArgument = 1080;
constexpr unsigned kAddArgument = 1081;
constexpr unsigned kSubtractArgument = 1082;
constexpr unsigned kMultiplyArgument = 1083;
constexpr unsigned kDivideArgument = 1084;
constexpr unsigned kEqualArgument = 1071;
constexpr unsigned kLessArgument = 1073;
constexpr unsigned kLessEqualArgument = 1074;
constexpr unsigned kGreaterArgument = 1075;
constexpr unsigned kGreaterEqualArgument = 1076;
constexpr unsigned kZeroDivisorCode = 1340;

std::optional<Value> raiseForValue(ErrorChannel& errors, unsigned genCode, unsigned subCode,
                                   const char* operation, std::vector<Value> args) {
  RunError e = makeError(kBase, genCode, subCode, operation);
  e.args = std::move(args);
  e.canSubstitute = true;
  return errors.raiseErrorForValue(e);
}

std::optional<Value> argumentError(ErrorChannel& errors, unsigned subCode, const char* operation,
                                   const Value& a, const Value& b) {
  return raiseForValue(errors, gen::kArgument, subCode, operation, {a, b});
}

unsigned compareSubCode(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return kEqualArgument;
    case CompareOp::Less: return kLessArgument;
    case CompareOp::LessEqual: return kLessEqualArgument;
    case CompareOp::Greater: return kGreaterArgument;
    case CompareOp::GreaterEqual: return kGreaterEqualArgument;
  }
  return kEqualArgument;
}

}  // namespace

const char* compareOperatorText(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return "=";
    case CompareOp::Less: return "<";
    case CompareOp::LessEqual: return "<=";
    case CompareOp::Greater: return ">";
    case CompareOp::GreaterEqual: return ">=";
  }
  return "=";
}

std::optional<Value> numAdd(ErrorChannel& errors, const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    return Value{addNumbers(std::get<NumValue>(a), std::get<NumValue>(b))};
  }
  if (isText(a) && isText(b)) {
    return Value{concatText(std::get<std::string>(a), std::get<std::string>(b))};
  }
  return argumentError(errors, kAddArgument, "+", a, b);
}

std::optional<Value> numSubtract(ErrorChannel& errors, const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    return Value{subtractNumbers(std::get<NumValue>(a), std::get<NumValue>(b))};
  }
  return argumentError(errors, kSubtractArgument, "-", a, b);
}

std::optional<Value> numMultiply(ErrorChannel& errors, const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    return Value{multiplyNumbers(std::get<NumValue>(a), std::get<NumValue>(b))};
  }
  return argumentError(errors, kMultiplyArgument, "*", a, b);
}

std::optional<Value> numDivide(ErrorChannel& errors, const Value& a, const Value& b) {
  if (!isNumber(a) || !isNumber(b)) return argumentError(errors, kDivideArgument, "/", a, b);
  const auto& dividend = std::get<NumValue>(a);
  const auto& divisor = std::get<NumValue>(b);
  if (isZeroDivisor(divisor)) {
    return raiseForValue(errors, gen::kZeroDivisor, kZeroDivisorCode, "/", {a, b});
  }
  return Value{divideNumbers(dividend, divisor)};
}

std::optional<Value> numNegate(ErrorChannel& errors, const Value& a) {
  if (isNumber(a)) return Value{negateNumber(std::get<NumValue>(a))};
  return raiseForValue(errors, gen::kArgument, kNegateArgument, "-", {a});
}

std::optional<Value> numCompare(ErrorChannel& errors, const Value& a, const Value& b,
                                CompareOp op) {
  if (isNumber(a) && isNumber(b)) {
    return Value{compareNumbers(std::get<NumValue>(a), std::get<NumValue>(b), op)};
  }
  if (op == CompareOp::Equal && isText(a) && isText(b)) {
    return Value{textEquals(std::get<std::string>(a), std::get<std::string>(b))};
  }
  return argumentError(errors, compareSubCode(op), compareOperatorText(op), a, b);
}

}  // namespace zephranol
