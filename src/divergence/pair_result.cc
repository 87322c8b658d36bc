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
  ctx.tables.putField(static_cast<int>(c), *scaled);
  return !ctx.errors.endRequested();
}

}  // namespace zephranol
