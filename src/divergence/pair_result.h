// The result of a pair as the divergence table keeps it: the sum times the
// scale, in the field of matrix c of the current record.
#pragma once

#include "context/run_context.h"
#include "core/value.h"

namespace zephranol {

// Writes `sum` × 1000 into field `c` of the divergence table's current
// record, selecting its slot. Field c is the one named MATR<c>, so writing
// it by position is writing it by that name. A pair whose value did not fit
// and was given up with Default is counted in RunFigures::pairsStoredAsZero.
// False when the run is ending.
bool writePairResult(RunContext& ctx, long long c, const Value& sum);

}  // namespace zephranol
