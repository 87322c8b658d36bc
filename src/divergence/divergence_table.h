// The pairwise divergence phase: temp.dbf and iij.dbf from the matrices.
#pragma once

#include <cstdint>

namespace zephranol {

struct RunContext;

// Writes temp.dbf and iij.dbf; leaves iij.dbf open past its last record.
void buildDivergenceTable(RunContext& ctx);

// How the pairs are computed: from matrices read once into memory (the
// program's way), or every pair step by step through the table engine (the
// reference the first is checked against). Both leave the same files. In
// memory, the matrices held take at most `memoryBudget` bytes (estimated by
// decodedMatrixBytes); the pairs of a matrix that does not fit go step by
// step. When the run's pool has workers, they compute the plain loops of
// the in-memory pairs ahead of the run thread, which does everything else
// in the same order as with one thread.
enum class PairComputation { InMemory, StepByStep };
void buildDivergenceTable(RunContext& ctx, PairComputation computation,
                          std::uint64_t memoryBudget);

}  // namespace zephranol
