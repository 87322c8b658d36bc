// The errors of values, run variables and expressions: the label their
// messages carry ("Error BASE/1003 ...") and their sub-codes.
#pragma once

namespace zephranol::base {

inline constexpr const char* kLabel = "BASE";

inline constexpr unsigned kAliasMissing = 1002;
inline constexpr unsigned kVariableMissing = 1003;
// An operator given values of kinds it does not take, one code per operator.
inline constexpr unsigned kEqualArgument = 1071;
inline constexpr unsigned kLessArgument = 1073;
inline constexpr unsigned kLessEqualArgument = 1074;
inline constexpr unsigned kGreaterArgument = 1075;
inline constexpr unsigned kGreaterEqualArgument = 1076;
inline constexpr unsigned kNegateArgument = 1080;
inline constexpr unsigned kAddArgument = 1081;
inline constexpr unsigned kSubtractArgument = 1082;
inline constexpr unsigned kMultiplyArgument = 1083;
inline constexpr unsigned kDivideArgument = 1084;
inline constexpr unsigned kZeroDivisor = 1340;
inline constexpr unsigned kSyntax = 1449;

}  // namespace zephranol::base
