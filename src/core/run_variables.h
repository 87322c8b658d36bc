// RunVariables: the store of named run variables. Names are kept in upper
// case; a name is absent until it is first assigned.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/error_channel.h"
#include "core/value.h"

namespace zephranol {

class RunVariables {
 public:
  void assign(std::string_view name, Value value);
  // The variable's value, or nullptr when it is absent. No error.
  const Value* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
  // Reads the variable; an absent name raises "Variable does not exist"
  // (BASE 14/1003, the name as operation, Retry allowed) until it is there
  // or the handler gives up; nothing then.
  std::optional<Value> read(ErrorChannel& errors, std::string_view name) const;
  void releaseAll() { vars_.clear(); }
  std::size_t size() const { return vars_.size(); }

 private:
  std::map<std::string, Value, std::less<>> vars_;
};

// ASCII upper case; other bytes unchanged.
std::string upperName(std::string_view name);

}  // namespace zephranol
