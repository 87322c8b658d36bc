// The scaled write of a pair's result.
#include "divergence/pair_result.h"

#include "divergence/divergence_names.h"
#include "values/num_arith.h"

namespace zephranol {

bool writePairResult(RunContext& ctx, long long c, const Value& sum) {
  using namespace divergence;
  ctx.tables.selectSlot(kTableSlot);
  std::optional<Value> scaled = evalMultiply(ctx.errors, sum, Value{NumValue::int32(kScale)});
  if (!scaled) return false;
  // A value that does not fit the field (an infinite divergence, from a zero
  // cell) raises a "Data width error"; answered with Default, the field
  // keeps what reads as 0.
  const long widthDialogs = ctx.errors.dialogsShown(gen::kDataWidth);
  ctx.tables.putField(static_cast<int>(c), *scaled);
  if (ctx.errors.endRequested()) return false;
  if (ctx.errors.dialogsShown(gen::kDataWidth) > widthDialogs) ++ctx.figures.pairsStoredAsZero;
  return true;
}

}  // namespace zephranol
