// Fuzz target: the evaluator of typed answers. Any text of up to 255 bytes
// must evaluate or raise its error without fault; names resolve to a fixed
// value or raise "Variable does not exist".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/error_channel.h"
#include "values/evaluate_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephranol;
  if (size > 255) size = 255;
  ErrorChannel errors;
  // Answers as a user choosing Quit would: the run ends.
  errors.installHandler([&errors](RunError& e) -> Value {
    if (auto silent = silentAnswer(e)) return *silent;
    errors.requestEnd(1);
    return false;
  });
  NameResolver resolve = [&](const std::string& name) -> std::optional<Value> {
    if (name == "VROW") return Value{NumValue::int32(10)};
    if (name == "N1") return Value{false};
    RunError e = makeError("BASE", gen::kVariableMissing, 1003, name);
    e.canRetry = true;
    errors.raiseError(e);
    return std::nullopt;
  };
  (void)evaluateAnswer(errors, std::string_view(reinterpret_cast<const char*>(data), size), resolve);
  return 0;
}
