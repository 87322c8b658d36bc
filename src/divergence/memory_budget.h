// How much memory the divergence phase may give to the matrices it keeps in
// memory. Holding the matrices is only a speed-up: a matrix that does not fit
// what is left of the budget is read pair by pair from its file instead, so
// a matrix set of any size that the disk holds can be computed.
#pragma once

#include <cstdint>

#include "core/run_settings.h"

namespace zephranol {

// The budget: the settings' matrix memory when ZEPHRANOL_MATRIX_MEMORY set
// it (tests use it to force the file-by-file way on small inputs),
// otherwise half of the smaller of physical memory and the process's
// address-space limit.
// Under an address-space limit, what the process already maps and the
// stacks of the run's threads (its workers and the terminal's writer) come
// off the limit first: a thread that starts later takes its whole stack of
// address space, which the matrices must leave free.
std::uint64_t matrixMemoryBudget(const RunSettings& settings);

// What the machine and the limit give, half of it: `physical` memory, the
// `addressLimit` (UINT64_MAX for none), the address space `inUse` now, and
// `threads` stacks of `stackBytes` each still to come.
std::uint64_t matrixBudgetWithin(std::uint64_t physical, std::uint64_t addressLimit,
                                 std::uint64_t inUse, unsigned threads,
                                 std::uint64_t stackBytes);

// The bytes a matrix of `rows` used rows and `cols` used columns may take
// once decoded: its cells, two sets of relative frequencies and the running
// totals of its rows.
std::uint64_t decodedMatrixBytes(std::uint64_t rows, std::uint64_t cols);

}  // namespace zephranol
