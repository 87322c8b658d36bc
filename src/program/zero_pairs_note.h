// The line a run writes on standard error after `--on-error default`
// answered its "Data width error" dialogs: each such pair of matrices has
// an infinite divergence (a zero cell in one where the other has a count),
// which does not fit iij.dbf, and was stored as what reads as 0 while the
// run ended with status 0. Nobody saw the dialogs, so the line says how
// many pairs and the remedy.
#pragma once

#include <string>

#include "console/given_answers.h"
#include "context/run_figures.h"

namespace zephranol {

// The line, ending with "\n"; empty when the dialogs were asked (the user
// answered them) or none stored a pair as 0.
std::string zeroPairsNote(const RunFigures& figures, DialogAnswer onError);

}  // namespace zephranol
