// The value table of the network phases: post.dbf for diffusion, ante.dbf
// for codification, and its lookup of value(a, b) through the name of field
// b in record a.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

namespace zephranol {

struct RunContext;

// Opens post.dbf when VCODE equals "D", ante.dbf otherwise, into `slot`.
void openValueTable(RunContext& ctx, long long slot);

// Reads value(record, position) from the value table in the current slot:
// goes to the record, takes the name of the field at that position and reads
// the field of that name. An empty name (a position outside the fields)
// raises the syntax error of an empty name; nothing when the run is ending.
// Names are looked up once per position, since a field's name always leads
// back to the same field of the table.
class ValueLookup {
 public:
  explicit ValueLookup(RunContext& ctx) : ctx_(ctx) {}
  std::optional<Value> read(long long record, long long position);

 private:
  RunContext& ctx_;
  // Per position: the field a name resolves to (0 when not yet known).
  std::vector<int> resolved_;
};

}  // namespace zephranol
