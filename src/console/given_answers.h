// The answers given before the run starts (on the command line), which the
// prompts and the error dialog take as if they had been typed there. Nothing
// given: every question is asked and every dialog waits for its key.
#pragma once

#include <optional>
#include <string>

namespace zephranol {

// How every error dialog of the run is answered.
enum class DialogAnswer {
  Ask,      // the user chooses
  Quit,     // the key Q
  Default,  // the key D where the dialog offers Default, else Q
};

struct GivenAnswers {
  // The texts typed at the four questions, each followed by Enter.
  std::optional<std::string> matrices;
  std::optional<std::string> rows;
  std::optional<std::string> columns;
  std::optional<std::string> direction;
  DialogAnswer onError = DialogAnswer::Ask;

  // With all four answers given nobody needs to read the screen before the
  // phases: the two pauses are passed as by Enter.
  bool passPauses() const { return matrices && rows && columns && direction; }
};

}  // namespace zephranol
