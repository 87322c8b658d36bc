// The revision's reads and writes of the transition table.
//
// The run thread walks the table and writes its records in the order the
// revision rule gives; decoding the fields it reads and encoding the fields
// it writes are done on worker threads, a block of records ahead, so that
// the table operations, their errors and the break key come in the
// one-thread order whatever the number of threads.
#pragma once

#include <vector>

#include "network/path_revision.h"

namespace zephranol {

struct RunContext;

// Every record of the current table in its active order, from the first:
// NCITING, NCITED, the record number and VALUE. Nothing when the run's end
// is requested on the way.
std::vector<TransitionRow> readTransitionsInOrder(RunContext& ctx);

// Marks each revised record of the current table as deleted and writes
// into it VAL2 and VAL3, the VALUE of its two legs, and REVISION, the NCITED
// of the first leg. Stops when the run's end is requested.
void writeRevisions(RunContext& ctx, const std::vector<TransitionRow>& rows,
                    const std::vector<Revision>& revisions);

}  // namespace zephranol
