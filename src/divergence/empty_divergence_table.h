// The first steps of the divergence phase: temp.dbf, the structure of the
// divergence table with one row per matrix, and iij.dbf made from it with
// one blank record per matrix.
#pragma once

#include <optional>

#include "context/run_context.h"

namespace zephranol {

// Writes temp.dbf and the empty iij.dbf, left on its first record. The
// number of matrices (VMATRIX as the loop reads it), or nothing when the
// phase cannot go on.
std::optional<long long> buildEmptyDivergenceTable(RunContext& ctx);

// VCOUNT, the counter of the phase's loops.
void setMatrixCounter(RunVariables& vars, long long n);

}  // namespace zephranol
