// Names in the steps of the analysis phases: a plain name is the field of
// that name in the current slot's table when it has one, otherwise the run
// variable; a field can also be read or written through a name held as text
// (the name of the field at some position).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error_channel.h"
#include "core/run_variables.h"
#include "core/value.h"
#include "tables/table_slots.h"

namespace zephranol {

// The value of the field named `name` in the current slot's table, else of
// the run variable; else "Variable does not exist" (Retry looks again).
// Nothing when the handler gives up.
std::optional<Value> resolveName(TableSlots& slots, const RunVariables& variables,
                                 ErrorChannel& errors, std::string_view name);

// Evaluates `text` as a typed answer is evaluated, names resolving as
// resolveName; an empty text raises the syntax error.
std::optional<Value> readNamedField(TableSlots& slots, const RunVariables& variables,
                                    ErrorChannel& errors, std::string_view text);

// The position of the field whose plain value readNamedField(text) gives on
// the current slot's table: text is a name alone and the table has a field
// of that name. 0 when the read may be more than that (an expression, a run
// variable, an error). The answer holds as long as the same table stays
// open in the slot, so a walk can look each name up once.
int plainFieldPosition(TableSlots& slots, std::string_view text);

// Assigns `value` to the field `name` of the table chosen by `qualifier`:
// "FIELD" for the current slot, or a slot name or letter (the current slot
// is the same afterwards). A missing field raises "Variable does not exist"
// (Retry looks again); it never falls back to a run variable.
void writeNamedField(TableSlots& slots, ErrorChannel& errors, std::string_view qualifier,
                     std::string_view name, const Value& value);

}  // namespace zephranol
