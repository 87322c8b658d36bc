// Arithmetic, comparison and the logarithm over numbers, with the format
// rules that give each result its kind, width and decimals.
//
// Two layers: pure operations on NumValue for callers that know they hold
// numbers (the hot loops of the analysis), and the operators over any Value,
// which raise the argument error for operands of the wrong kind and the
// zero-divisor error through the ErrorChannel. The operators return nothing
// when the run is ending; the caller then stops.
#pragma once

#include <optional>

#include "core/error_channel.h"
#include "core/value.h"
#include "values/width_rules.h"

namespace zephranol {

enum class CompareOp { Equal, Less, LessEqual, Greater, GreaterEqual };

// ---- Pure operations on numbers -------------------------------------------

NumValue addNumbers(const NumValue& a, const NumValue& b);
NumValue subtractNumbers(const NumValue& a, const NumValue& b);
NumValue multiplyNumbers(const NumValue& a, const NumValue& b);
// True when dividing by `divisor` needs the zero-divisor handling (an integer
// 0, or a double 0.0 / -0.0; a not-a-number is not zero).
bool isZeroDivisor(const NumValue& divisor);
// REQUIRES: !isZeroDivisor(b). Always a Double with kDefaultDecimals.
NumValue divideNumbers(const NumValue& a, const NumValue& b);
NumValue negateNumber(const NumValue& a);
// Exact comparison of the values; formats play no part; a not-a-number
// makes every comparison false.
bool compareNumbers(const NumValue& a, const NumValue& b, CompareOp op);
// Never raises: ln of 0 or of a negative number is minus infinity.
NumValue naturalLog(const NumValue& a);

// Results built by the width rules.
NumValue doubleResult(double v, std::uint16_t decimals);
// Int32 with the arithmetic integer width rule when it fits, else Int64.
NumValue integerResult(std::int64_t v);

// ---- Operators over any value ----------------------------------------------

// Two numbers add; two texts concatenate; anything else is an argument error.
std::optional<Value> evalAdd(ErrorChannel& errors, const Value& a, const Value& b);
std::optional<Value> evalSubtract(ErrorChannel& errors, const Value& a, const Value& b);
std::optional<Value> evalMultiply(ErrorChannel& errors, const Value& a, const Value& b);
// A zero divisor raises BASE 5/1340; the handler's value is the result as it
// is (the default handler answers the Int32 0).
std::optional<Value> evalDivide(ErrorChannel& errors, const Value& a, const Value& b);
std::optional<Value> evalNegate(ErrorChannel& errors, const Value& a);
// A logical, or the handler's substitute. Two texts under = compare as
// textEquals does.
std::optional<Value> evalCompare(ErrorChannel& errors, const Value& a, const Value& b,
                                CompareOp op);

// The operator text of a comparison ("=", "<", "<=", ">", ">=").
const char* compareOperatorText(CompareOp op);

}  // namespace zephranol
