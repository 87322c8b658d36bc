// Reading a matrix file into memory through the table engine, once per run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "divergence/matrix_cache.h"
#include "tables/table_slots.h"

namespace zephranol {

// Whether the used fields of a table are what their names read (each the
// first field of its name, the name a name alone), remembered for the last
// list of field names seen: matrices of one shape are checked once.
class ColumnCheck {
 public:
  // True when fields 1 … cols are each the field their name reads;
  // `lastName` is then the name of field `cols`.
  bool usual(const std::vector<FieldDesc>& fields, std::uint32_t cols, std::string& lastName);

 private:
  bool check(const std::vector<FieldDesc>& fields, std::uint32_t cols);

  bool known_ = false;
  std::uint32_t cols_ = 0;
  std::vector<std::string> names_;
  bool usual_ = false;
  std::string lastName_;
};

// Reads the table of the current slot as a matrix: rows 1 … rowLimit (as
// many as it has) and fields 1 … cols, each field as reading it by its name
// gives it, and what each reads as past the last record. Nothing when the
// table does not fit the usual form (too few fields, a used field that is
// not numeric or whose name reads another field, a failed read): such a
// matrix is left to the step-by-step computation, which reports it.
// The cursor is left on the first record.
std::optional<DecodedMatrix> decodeCurrentTable(TableSlots& tables, std::uint32_t rowLimit,
                                                std::uint32_t cols, ColumnCheck& check);

}  // namespace zephranol
