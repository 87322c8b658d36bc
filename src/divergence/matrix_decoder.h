// Reading a matrix file into memory through the table engine, once per run.
#pragma once

#include <cstdint>
#include <optional>

#include "divergence/matrix_cache.h"
#include "tables/table_slots.h"

namespace zephranol {

// Reads the table of the current slot as a matrix: rows 1 … rowLimit (as
// many as it has) and fields 1 … cols, each field as reading it by its name
// gives it, and what each reads as past the last record. Nothing when the
// table does not fit the usual form (too few fields, a used field that is
// not numeric or whose name reads another field, a failed read): such a
// matrix is left to the step-by-step computation, which reports it.
// The cursor is left on the first record.
std::optional<DecodedMatrix> decodeCurrentTable(TableSlots& tables, std::uint32_t rowLimit,
                                                std::uint32_t cols);

}  // namespace zephranol
