// The answers and work variables of the divergence phase as its steps see
// them: answers read from the run variables at the moment a step reads them
// (a blank answer raises "Variable does not exist" there), counted by their
// whole parts, and the work variables a pair leaves behind.
#pragma once

#include <optional>
#include <string_view>

#include "core/error_channel.h"
#include "core/run_variables.h"
#include "core/value.h"

namespace zephranol {

// A number keeps only its whole part (cut toward zero), so that a
// fractional count of matrices, rows or columns counts as the whole number
// below it; any other value is left as it is.
Value wholePart(const Value& v);

// Reads an answer that bounds a count through the run variables, as its
// whole part; nothing when the run is ending.
std::optional<Value> readCountAnswer(const RunVariables& vars, ErrorChannel& errors,
                                     std::string_view name);

// counter <= bound, with the comparison error of values of other kinds.
// Nothing when the run is ending; a substitute that is not a logical ends
// the loop.
std::optional<bool> withinBound(ErrorChannel& errors, const Value& counter, const Value& bound);

// The bound as a count for the in-memory loops: the whole part clamped to
// 0 … limit. REQUIRES: bound holds a number.
long long countOf(const Value& bound, long long limit);

// The work variables one pair sets, kept here until they are stored.
struct PairVariables {
  std::optional<Value> v1, v2, n1, n2, vr, vc, h1, h2, q, p, i;
  void storeInto(RunVariables& vars) const;
};

}  // namespace zephranol
