// The answer prompts: a one-line editor (printable keys, Backspace or Left
// arrow to delete, Enter to end; at most 255 characters) and its value form,
// which evaluates the answer as an expression into a run variable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/error_channel.h"
#include "core/run_variables.h"
#include "values/evaluate_answer.h"

namespace zephranol {

inline constexpr std::size_t kMaxAnswerLength = 255;

class AnswerPrompt {
 public:
  AnswerPrompt(Console& console, ErrorChannel& errors) : console_(console), errors_(errors) {}

  // Shows prompt on a new line and returns what is typed up to Enter
  // (what was typed so far when the end of the run is requested).
  // With `given`, its characters and then Enter are taken as the keys,
  // before anything typed ahead: the screen shows what typing them shows.
  std::string readAnswer(std::string_view prompt,
                         const std::optional<std::string>& given = std::nullopt);

  // readAnswer; a blank answer assigns nothing; otherwise the answer's value
  // (evaluateAnswer, names through resolve) is assigned to the variable name.
  void askValue(std::string_view prompt, std::string_view name, RunVariables& vars,
                const NameResolver& resolve,
                const std::optional<std::string>& given = std::nullopt);

  // The most recent answer.
  const std::string& lastAnswer() const { return lastAnswer_; }

 private:
  Console& console_;
  ErrorChannel& errors_;
  std::string lastAnswer_;
};

}  // namespace zephranol
