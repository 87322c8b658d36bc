// The path revision rule over the transitions of triangle.dbf held in memory.
//
// A transition from i to j is revised through k when v(i, k) + v(k, j) <
// v(i, j) and v(k, j) > -1, with NumValue arithmetic. The candidates k are
// the cited nodes of the transitions that follow (i, j) in its group (the
// run of equal citing nodes in the index order); they are tried in that
// order and every qualifying one overwrites the legs, so the last one wins.
// The second leg v(k, j) is the value of the first transition from k to j in
// the index order; when there is none it counts as -1 and never qualifies.
//
// The table walk that states this rule searches the whole order for every
// candidate; here the second legs come from a node-by-node matrix built in
// one pass, so the cost is one comparison per candidate; the candidates are
// tried from the last one down, and the first that qualifies ends the search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/value.h"
#include "core/worker_pool.h"

namespace zephranol {

// One record of the transition table as the revision reads it.
// The node numbers are whole numbers (the fields have no decimals); the
// rows of a table of a million transitions are held at once, so they are
// kept small.
struct TransitionRow {
  std::int32_t citing = 0;  // NCITING
  std::int32_t cited = 0;   // NCITED
  std::uint32_t record = 0;
  NumValue value;           // VALUE
};

// A revised transition and its two legs, as positions in the rows given.
// The record takes the VALUE of both legs and, as the intermediate node, the
// NCITED of the first.
struct Revision {
  std::uint32_t transition = 0;
  std::uint32_t firstLeg = 0;
  std::uint32_t secondLeg = 0;
};

// Asked on the calling thread between transitions, with the number of
// transitions searched so far (on every thread); false gives the search up
// (the run is ending).
using KeepGoing = std::function<bool(std::size_t searched)>;

// The revisions of the transitions `rows`, given in index order, in that
// order; none when keepGoing gave the search up. On the calling thread alone,
// or with the pool's workers too: the groups of transitions with all-Double
// values are then shared out to every thread (parallelLoop); the result is
// the same.
// REQUIRES: fewer than 2^32 - 1 rows.
std::vector<Revision> findRevisions(const std::vector<TransitionRow>& rows,
                                    const KeepGoing& keepGoing = {});
std::vector<Revision> findRevisions(const std::vector<TransitionRow>& rows,
                                    const KeepGoing& keepGoing, WorkerPool& pool);

}  // namespace zephranol
