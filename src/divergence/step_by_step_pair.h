// One pair of the divergence table computed step by step through the table
// engine: both matrices walked row by row, each cell read through the name
// of the field at its position, every operation on values. This is the way
// that meets every unusual input exactly as the steps do (a matrix that did
// not open, too few fields, a field that is not numeric, a blank answer), and
// the reference the in-memory computation is checked against.
#pragma once

#include "divergence/phase_answers.h"

namespace zephranol {

struct RunContext;

// Runs the pair from the totals pass on: matrix c (table A) and matrix r
// (table B) have been opened into their slots (either slot may have stayed
// empty). Closes both and writes I × 1000 into field c of the divergence
// table's current record. False when the run is ending.
bool computePairStepByStep(RunContext& ctx, long long c, PairVariables& pair);

}  // namespace zephranol
