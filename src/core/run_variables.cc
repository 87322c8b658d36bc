// The run variables store.
#include "core/run_variables.h"

#include "core/base_errors.h"

namespace zephranol {

std::string upperName(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

void RunVariables::assign(std::string_view name, Value value) {
  vars_[upperName(name)] = std::move(value);
}

// The pointer reaches into the map: other names may be added without moving it, but assigning this
// name changes what it points to and releaseAll leaves it dangling.
const Value* RunVariables::find(std::string_view name) const {
  auto it = vars_.find(upperName(name));
  return it == vars_.end() ? nullptr : &it->second;
}

std::optional<Value> RunVariables::read(ErrorChannel& errors, std::string_view name) const {
  const std::string upper = upperName(name);
  RunError e = makeError(base::kLabel, gen::kVariableMissing, base::kVariableMissing, upper);
  e.canRetry = true;
  // Each Retry looks the name up afresh, so the loop ends once the variable has been assigned or
  // another action is answered.
  for (;;) {
    if (const Value* v = find(upper)) return *v;
    if (errors.raiseError(e) != ErrorAction::Retry) return std::nullopt;
  }
}

}  // namespace zephranol
