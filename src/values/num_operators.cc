// The arithmetic and comparison operators over any value: operands of the
// wrong kind and zero divisors become RunErrors raised where they happen,
// and the handler's answer becomes the operator's result.
#include <string>
#include <utility>

#include "core/base_errors.h"
#include "values/num_arith.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

// Checks operand kinds, passes fitting operands to the pure functions in num_arith.cc or
// text_ops.cc, and wraps what they return in a Value. Operands that do not fit go to argumentError
// or straight to raiseForValue, which builds the error with the operands as arguments, marks it as
// open to a substitute and raises it. Whatever the channel returns is passed on unchanged, so a
// result may be of a kind the operator itself would not produce, and callers must check for
// nothing before using it.
std::optional<Value> raiseForValue(ErrorChannel& errors, unsigned genCode, unsigned subCode,
                                   const char* operation, std::vector<Value> args) {
  RunError e = makeError(base::kLabel, genCode, subCode, operation);
  e.args = std::move(args);
  e.canSubstitute = true;
  return errors.raiseErrorForValue(e);
}

// The operands go into the error in source order, left first, so callers must not swap them.
std::optional<Value> argumentError(ErrorChannel& errors, unsigned subCode, const char* operation,
                                   const Value& a, const Value& b) {
  return raiseForValue(errors, gen::kArgument, subCode, operation, {a, b});
}

unsigned compareSubCode(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return base::kEqualArgument;
    case CompareOp::Less: return base::kLessArgument;
    case CompareOp::LessEqual: return base::kLessEqualArgument;
    case CompareOp::Greater: return base::kGreaterArgument;
    case CompareOp::GreaterEqual: return base::kGreaterEqualArgument;
  }
  // Reached only for a value outside the enumerators; it gives every path a return.
  return base::kEqualArgument;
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

std::optional<Value> evalAdd(ErrorChannel& errors, const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    return Value{addNumbers(std::get<NumValue>(a), std::get<NumValue>(b))};
  }
  // Mixed operands such as 1 + "A" fail both tests and reach the argument error; neither side is
  // converted.
  if (isText(a) && isText(b)) {
    return Value{concatText(std::get<std::string>(a), std::get<std::string>(b))};
  }
  return argumentError(errors, base::kAddArgument, "+", a, b);
}

std::optional<Value> evalSubtract(ErrorChannel& errors, const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    return Value{subtractNumbers(std::get<NumValue>(a), std::get<NumValue>(b))};
  }
  return argumentError(errors, base::kSubtractArgument, "-", a, b);
}

std::optional<Value> evalMultiply(ErrorChannel& errors, const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    return Value{multiplyNumbers(std::get<NumValue>(a), std::get<NumValue>(b))};
  }
  return argumentError(errors, base::kMultiplyArgument, "*", a, b);
}

std::optional<Value> evalDivide(ErrorChannel& errors, const Value& a, const Value& b) {
  // The kind test has to come before std::get, which throws when the Value holds another
  // alternative.
  if (!isNumber(a) || !isNumber(b)) return argumentError(errors, base::kDivideArgument, "/", a, b);
  const auto& dividend = std::get<NumValue>(a);
  const auto& divisor = std::get<NumValue>(b);
  // This check upholds the precondition of divideNumbers. Without it 7 / 0 would quietly yield
  // infinity instead of raising the error.
  if (isZeroDivisor(divisor)) {
    return raiseForValue(errors, gen::kZeroDivisor, base::kZeroDivisor, "/", {a, b});
  }
  return Value{divideNumbers(dividend, divisor)};
}

std::optional<Value> evalNegate(ErrorChannel& errors, const Value& a) {
  if (isNumber(a)) return Value{negateNumber(std::get<NumValue>(a))};
  // Shares the "-" text with subtraction but has its own sub code and a single argument, which
  // tells the two apart.
  return raiseForValue(errors, gen::kArgument, base::kNegateArgument, "-", {a});
}

std::optional<Value> evalCompare(ErrorChannel& errors, const Value& a, const Value& b,
                                CompareOp op) {
  if (isNumber(a) && isNumber(b)) {
    return Value{compareNumbers(std::get<NumValue>(a), std::get<NumValue>(b), op)};
  }
  // Texts have an equality but no ordering here, so "A" < "B" is an argument error. Operand order
  // matters, as textEquals is a prefix test: "ABC" = "AB" is true, "AB" = "ABC" is not.
  if (op == CompareOp::Equal && isText(a) && isText(b)) {
    return Value{textEquals(std::get<std::string>(a), std::get<std::string>(b))};
  }
  // Sub code and operator text both come from op, so the error names the comparison that was
  // attempted.
  return argumentError(errors, compareSubCode(op), compareOperatorText(op), a, b);
}

}  // namespace zephranol
