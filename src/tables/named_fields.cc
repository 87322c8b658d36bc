// Field-or-variable name resolution and the field access by name text.
#include "tables/named_fields.h"

#include "core/base_errors.h"
#include "values/evaluate_answer.h"

namespace zephranol {

namespace {

// Resolves a name first as a field of the current slot's table and then as a run variable, and
// evaluates or assigns fields whose names are held as text. Reads hand resolveName to the answer
// evaluator as its lookup, while writes look among fields alone and may change the current slot
// for the duration. Both lookups loop, so a Retry from the error channel searches again from the
// start.
constexpr std::string_view kFieldQualifier = "FIELD";
constexpr std::string_view kTargetSeparator = "->";

RunError variableMissing(const std::string& name) {
  RunError e = makeError(base::kLabel, gen::kVariableMissing, base::kVariableMissing, name);
  e.canRetry = true;
  return e;
}

// An empty name counts as blank too, since the loop then finds nothing to reject.
bool isBlankName(std::string_view name) {
  for (char c : name) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

std::optional<Value> resolveName(TableSlots& slots, const RunVariables& variables,
                                 ErrorChannel& errors, std::string_view name) {
  const std::string upper = upperName(name);
  RunError e = variableMissing(upper);
  for (;;) {
    // Position 0 means no such field, so the search moves on to the variables; a field therefore
    // hides a run variable of the same name.
    if (const int position = slots.fieldIndex(upper)) return slots.getField(position);
    if (const Value* v = variables.find(upper)) return *v;
    if (errors.raiseError(e) != ErrorAction::Retry) return std::nullopt;
  }
}

std::optional<Value> readNamedField(TableSlots& slots, const RunVariables& variables,
                                    ErrorChannel& errors, std::string_view text) {
  return evaluateAnswer(errors, text, [&](const std::string& upper) {
    return resolveName(slots, variables, errors, upper);
  });
}

int plainFieldPosition(TableSlots& slots, std::string_view text) {
  return isPlainName(text) ? slots.fieldIndex(upperName(text)) : 0;
}

void writeNamedField(TableSlots& slots, ErrorChannel& errors, std::string_view qualifier,
                     std::string_view name, const Value& value) {
  if (errors.endRequested()) return;
  if (isBlankName(name)) {
    std::string target(qualifier);
    target += kTargetSeparator;
    target += name;
    raiseSyntaxError(errors, target);
    return;
  }
  const bool currentSlot = upperName(qualifier) == kFieldQualifier;
  const int previous = slots.currentSlot();
  if (!currentSlot) {
    // The designated slot is made current for the write only.
    slots.selectSlot(qualifier);
    if (errors.endRequested()) return;
    if (slots.slotOfDesignation(qualifier) == 0) return;
  }
  const std::string upper = upperName(name);
  RunError e = variableMissing(upper);
  for (;;) {
    if (const int position = slots.fieldIndex(upper)) {
      slots.putField(position, value);
      break;
    }
    if (errors.raiseError(e) != ErrorAction::Retry) break;
  }
  // Reached after a write and after a lookup that was given up, so a missing field also ends on
  // the earlier slot.
  if (!currentSlot) slots.selectSlot(static_cast<long long>(previous));
}

}  // namespace zephranol
