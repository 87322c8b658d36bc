// The default error handler and the Quit report.
#include "console/error_handler.h"

#include "console/choice_dialog.h"
#include "console/key_codes.h"
#include "console/run_reports.h"

namespace zephranol {

namespace {
constexpr int kEscapeChoice = 0;
constexpr int kQuitChoice = 1;
// Lower case, as a script pipes them: the line form echoes the key itself.
constexpr int kQuitKey = 'q';
constexpr int kDefaultKey = 'd';

// The key that gives the answer asked for. A dialog without Default (a
// syntax error, an unknown name) is quit: Retry would only bring it back.
int answerKeyFor(DialogAnswer answer, const RunError& e) {
  switch (answer) {
    case DialogAnswer::Ask:
      return key::kNone;
    case DialogAnswer::Default:
      if (e.canDefault) return kDefaultKey;
      return kQuitKey;
    case DialogAnswer::Quit:
      return kQuitKey;
  }
  return key::kNone;
}

}  // namespace

Value defaultErrorHandler(Console& console, ErrorChannel& errors, RunError& e,
                          DialogAnswer given) {
  if (auto silent = silentAnswer(e)) return *silent;
  std::string message = formatErrorMessage(e);
  std::string note;
  if (e.osCode != 0) note = "(DOS Error " + std::to_string(e.osCode) + ")";

  std::vector<std::string> choices = {"Quit"};
  if (e.canRetry) choices.push_back("Retry");
  if (e.canDefault) choices.push_back("Default");

  const std::string shown = note.empty() ? message : message + "\n" + note;
  // Once the run is ending (a write failing while the files are closed after
  // Quit or a cancel) nobody is asked: the dialog would take Quit at once.
  int chosen = errors.endRequested() ? kQuitChoice : kEscapeChoice;
  while (chosen == kEscapeChoice) {
    chosen = choiceDialog(console, errors, shown, choices, answerKeyFor(given, e));
  }

  const std::string& answer = choices[static_cast<std::size_t>(chosen) - 1];
  if (answer == "Retry") return true;
  if (answer == "Default") return false;

  if (!note.empty()) message += " " + note;
  console.printError("\r\n" + message + quitTraceLines(errors.trace()));
  errors.requestEnd(1);
  errors.raiseExitStatus(1);  // also after a cancel key
  return false;
}

void installDefaultErrorHandler(ErrorChannel& errors, Console& console, DialogAnswer given) {
  errors.installHandler([&errors, &console, given](RunError& e) {
    return defaultErrorHandler(console, errors, e, given);
  });
}

}  // namespace zephranol
