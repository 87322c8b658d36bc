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
std::uint64_t matrixMemoryBudget(const RunSettings& settings);

// The bytes a matrix of `rows` used rows and `cols` used columns may take
// once decoded: its cells, two sets of relative frequencies and the running
// totals of its rows.
std::uint64_t decodedMatrixBytes(std::uint64_t rows, std::uint64_t cols);

}  // namespace zephranol
