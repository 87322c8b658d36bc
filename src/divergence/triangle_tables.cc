// The triangle phase: the diagonal of iij.dbf set to zero, then post.dbf and
// ante.dbf made as copies of it and filled as the two mirrored triangles.
//
// Every cell of the two copies is written exactly once, so the tables are
// filled record by record from the values of iij.dbf held in memory rather
// than by jumping to the mirrored cell of each write; the files come out the
// same, each cell read from iij.dbf and rendered again (a cell holding
// asterisks reads as 0).
#include "divergence/triangle_tables.h"

#include <vector>

#include "context/run_context.h"
#include "divergence/divergence_names.h"
#include "tables/named_fields.h"

namespace zephranol {

namespace {

using namespace divergence;

// iij.dbf as read after its diagonal was zeroed: value(r, c), 1-based. Its
// fields are all N 19.8, which read as doubles of one format per field; the
// cells are kept as bare doubles to hold a large table compactly.
class SquareValues {
 public:
  explicit SquareValues(TableSlots& tables) {
    fields_ = tables.fieldCount();
    formats_.assign(static_cast<std::size_t>(fields_), NumValue::dbl(0.0, 0, 0));
    tables.goTop();
    while (!tables.atEnd()) {
      tables.errors().pollCancel();
      if (tables.errors().endRequested()) return;
      for (int c = 1; c <= fields_; ++c) {
        Value v = tables.getField(c);
        const NumValue* n = std::get_if<NumValue>(&v);
        NumValue number = n != nullptr ? *n : NumValue::int32(0);
        formats_[static_cast<std::size_t>(c - 1)] = number;
        cells_.push_back(number.asDouble());
      }
      ++records_;
      tables.skip(1);
    }
  }
  int records() const { return records_; }
  int fields() const { return fields_; }
  Value at(int r, int c) const {
    NumValue v = formats_[static_cast<std::size_t>(c - 1)];
    v.real = cells_[static_cast<std::size_t>(r - 1) * fields_ + (c - 1)];
    return Value{v};
  }

 private:
  int fields_ = 0;
  int records_ = 0;
  std::vector<NumValue> formats_;
  std::vector<double> cells_;
};

enum class Triangle { Upper, Lower };

// post(x, y) = iij(min, max), ante(x, y) = iij(max, min), 0 on the diagonal.
Value mirroredValue(const SquareValues& iij, Triangle t, int x, int y,
                           const Value& zero) {
  if (x == y) return zero;
  const bool upper = x < y;
  const bool own = (t == Triangle::Upper) == upper;
  if (own) return iij.at(x, y);
  // The mirrored cell lies in record y, which exists whenever field x does.
  return y <= iij.records() ? iij.at(y, x) : zero;
}

void fillTriangle(RunContext& ctx, const SquareValues& iij, const char* fileName,
                  long long slot, Triangle t) {
  TableSlots& tables = ctx.tables;
  tables.selectSlot(slot);
  tables.openTable(fileName);
  if (ctx.errors.endRequested()) return;
  const Value zero{NumValue::int32(0)};
  tables.goTop();
  while (!tables.atEnd() && !ctx.errors.endRequested()) {
    const int x = static_cast<int>(tables.recordNumber());
    if (x > iij.records()) break;
    for (int y = 1; y <= iij.fields(); ++y) tables.putField(y, mirroredValue(iij, t, x, y, zero));
    ctx.pollCancel();
    tables.skip(1);
  }
  tables.closeTable();
}

}  // namespace

void buildTriangleTables(RunContext& ctx) {
  TableSlots& tables = ctx.tables;
  ErrorChannel& errors = ctx.errors;
  tables.selectSlot(kTableSlot);

  const Value zero{NumValue::int32(0)};
  tables.goTop();
  while (!tables.atEnd() && !errors.endRequested()) {
    ctx.pollCancel();
    writeNamedField(tables, errors, kQualifierField,
                    tables.fieldName(static_cast<long long>(tables.recordNumber())), zero);
    tables.skip(1);
  }
  if (errors.endRequested()) return;

  tables.eraseFile(kUpperFile);
  tables.eraseFile(kLowerFile);
  tables.copyTableTo(kUpperFile);
  if (errors.endRequested()) return;
  tables.copyTableTo(kLowerFile);
  if (errors.endRequested()) return;

  SquareValues iij(tables);
  if (errors.endRequested()) return;
  fillTriangle(ctx, iij, kUpperFile, kUpperSlot, Triangle::Upper);
  if (errors.endRequested()) return;
  fillTriangle(ctx, iij, kLowerFile, kLowerSlot, Triangle::Lower);
  if (errors.endRequested()) return;
  // The field counter of the fill is VCOL's last use in the run.
  ctx.vars.assign("VCOL", Value{NumValue::int32(iij.fields() + 1)});
  tables.selectSlot(kTableSlot);
}

}  // namespace zephranol
