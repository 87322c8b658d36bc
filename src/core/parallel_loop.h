// parallelLoop: items of a computation shared out to the workers of the
// pool and the run thread, each taking the next item nobody has taken.
// The items' results are kept apart by the caller (one slot an item), so
// the result is the one-thread result whatever thread computed what.
#pragma once

#include <cstddef>
#include <functional>

#include "core/worker_pool.h"

namespace zephranol {

// Asked by an item between its steps; false: stop at once.
using LoopGoing = std::function<bool()>;
// Computes item `index`; false when it stopped, because `going` said so or
// on its own: the loop then stops as well.
using LoopBody = std::function<bool(std::size_t index, const LoopGoing& going)>;

// Runs `body` for the items 0 … count - 1 on the run thread and the pool's
// workers. The run thread asks `keepGoing` between its own steps (through
// the `going` its items get) and every few milliseconds while it waits for
// the last items; false from it stops every thread at its next step. What
// an item throws stops every thread too and is thrown here once they have
// all left, as on one thread. True when every item ran to its end.
bool parallelLoop(WorkerPool& pool, std::size_t count, const LoopBody& body,
                  const LoopGoing& keepGoing);

}  // namespace zephranol
