// defaultErrorHandler: the program's one answer to a raised RunError. Zero
// divisors and files held by another program are settled silently (the
// files are remembered and named when the run ends); every other error
// shows the dialog until the user chooses; Quit writes the message and the
// call trace to standard error and ends the run with exit status 1.
#pragma once

#include "console/console.h"
#include "console/given_answers.h"
#include "core/error_channel.h"

namespace zephranol {

// true for Retry, false for Default (and after Quit), or a value for a
// substitutable error the handler settles. With an answer other than Ask
// the dialog is shown and answered by its key at once.
Value defaultErrorHandler(Console& console, ErrorChannel& errors, RunError& e,
                          DialogAnswer answer = DialogAnswer::Ask);

// Installs defaultErrorHandler on errors, bound to console and answer.
void installDefaultErrorHandler(ErrorChannel& errors, Console& console,
                                DialogAnswer answer = DialogAnswer::Ask);

}  // namespace zephranol
