// The default error handler and the Quit report.
#include "run/console/error_handler.h"

#include "run/console/choice_dialog.h"
#include "run/console/run_reports.h"

namespace zephranol {

namespace {
constexpr int kEscapeChoice = 0;
constexpr int kQuitChoice = 1;
}  // namespace

Value defaultErrorHandler(Console& console, ErrorChannel& errors, RunError& e) {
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
  while (chosen == kEscapeChoice) chosen = choiceDialog(console, errors, shown, choices);

  const std::string& answer = choices[static_cast<std::size_t>(chosen) - 1];
  if (answer == "Retry") return true;
  if (answer == "Default") return false;

  if (!note.empty()) message += " " + note;
  console.printError("\r\n" + message + quitTraceLines(errors.trace()));
  errors.requestEnd(1);
  errors.raiseExitStatus(1);  // also after a cancel key
  return false;
}

void installDefaultErrorHandler(ErrorChannel& errors, Console& console) {
  errors.installHandler(
      [&errors, &console](RunError& e) { return defaultErrorHandler(console, errors, e); });
}

}  // namespace zephranol
