// Field access by name as the network phases write it: a field of the
// current table named in the step, read or assigned, and the value of the
// field whose name is found by position (the value-table lookups).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace zephranol {

struct RunContext;

// Assigns `value` to the field `name` of the current table (the error of a
// missing field is raised by the named-field writer, with retry).
void assignField(RunContext& ctx, std::string_view name, const Value& value);

// The value of the field `name` of the current table (or of the run
// variable, as plain names resolve); nothing when the run is ending.
std::optional<Value> readField(RunContext& ctx, std::string_view name);

// The text of a character field of the current record; empty when the field
// does not hold a text (an empty slot).
std::string readText(RunContext& ctx, std::string_view name);

// A number as read from a numeric field; 0 for anything else.
NumValue asNumber(const Value& v);

// The whole part of a number as a record or field position; values beyond
// the range of positions stay beyond it.
long long wholePosition(const NumValue& v);

}  // namespace zephranol
