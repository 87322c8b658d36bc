// An error handler that records what is raised and answers as told, for
// tests that drive the table engine or a whole run.
#pragma once

#include <functional>
#include <vector>

#include "core/error_channel.h"

namespace zephranol::testsupport {

// Errors are answered by `answer` when set; otherwise silently where the
// program is silent, Default where it is offered, else as Quit.
class RecordingHandler {
 public:
  // Whether `raised` also keeps the errors the program answers unasked.
  enum class Keeps { Every, Asked };

  RecordingHandler() = default;
  explicit RecordingHandler(ErrorChannel& errors, Keeps keeps = Keeps::Every) {
    install(errors, keeps);
  }
  // The handler refers to this object, which must therefore stay in place.
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;

  void install(ErrorChannel& errors, Keeps keeps = Keeps::Every) {
    errors.installHandler([this, &errors, keeps](RunError& e) -> Value {
      const std::optional<Value> silent = silentAnswer(e);
      if (silent && keeps == Keeps::Asked) return *silent;
      raised.push_back(e);
      if (answer) return answer(e);
      if (silent) return *silent;
      if (e.canDefault) return false;
      errors.requestEnd(1);
      return false;
    });
  }

  std::vector<RunError> raised;
  std::function<Value(RunError&)> answer;
};

}  // namespace zephranol::testsupport
