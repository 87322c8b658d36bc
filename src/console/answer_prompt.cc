// The line editor of the prompts and the evaluation of numeric answers.
#include "console/answer_prompt.h"

#include "console/key_codes.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {
// Builds an answer key by key, echoing each accepted one, and turns it into a value for a run
// variable. askValue works on lastAnswer_, which readAnswer fills before it returns. A requested
// end of the run stops the key loop, the evaluation and the assignment, so a cancelled answer
// changes no variable.
constexpr std::string_view kBackspaceEcho = "\b";
}  // namespace

std::string AnswerPrompt::readAnswer(std::string_view prompt,
                                     const std::optional<std::string>& given) {
  console_.printLine(prompt);
  std::string buffer;
  std::size_t givenAt = 0;
  const auto nextKey = [&]() -> int {
    if (!given) return console_.readKey(MouseKeys::Ignored);
    if (givenAt == given->size()) return key::kEnter;
    // The cast keeps a byte such as 0xE9 at 233; as a signed char it would be negative and pass
    // for a control key.
    return static_cast<unsigned char>((*given)[givenAt++]);
  };
  for (;;) {
    if (errors_.endRequested()) break;
    const int code = nextKey();
    if (errors_.endRequested()) break;
    if (code == key::kBackspace || code == key::kLeft) {
      if (!buffer.empty()) {
        buffer.pop_back();
        console_.print(kBackspaceEcho);
      }
    } else if (code < key::kFirstPrintable) {
      if (code == key::kEnter) break;
    } else if (code > key::kLastPrintable || buffer.size() >= kMaxAnswerLength) {
      // ignored
    } else {
      const char c = static_cast<char>(code);
      buffer += c;
      console_.print(std::string_view(&c, 1));
    }
  }
  lastAnswer_ = buffer;
  return buffer;
}

void AnswerPrompt::askValue(std::string_view prompt, std::string_view name, RunVariables& vars,
                            const NameResolver& resolve,
                            const std::optional<std::string>& given) {
  readAnswer(prompt, given);
  if (errors_.endRequested() || isBlank(lastAnswer_)) return;
  if (auto value = evaluateAnswer(errors_, lastAnswer_, resolve)) {
    // The evaluation is given errors_ too, so the end is looked at again before the variable
    // changes.
    if (!errors_.endRequested()) vars.assign(name, std::move(*value));
  }
}

}  // namespace zephranol
