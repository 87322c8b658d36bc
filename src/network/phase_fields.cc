// Field access by name for the network phases.
#include "network/phase_fields.h"

#include <cmath>
#include <limits>

#include "context/run_context.h"
#include "tables/named_fields.h"

namespace zephranol {

namespace {
// The qualifier assignField gives the writer. readField passes none, so there a plain name may
// also resolve to a run variable.
constexpr const char* kCurrentTable = "FIELD";
}  // namespace

void assignField(RunContext& ctx, std::string_view name, const Value& value) {
  writeNamedField(ctx.tables, ctx.errors, kCurrentTable, name, value);
}

std::optional<Value> readField(RunContext& ctx, std::string_view name) {
  return readNamedField(ctx.tables, ctx.vars, ctx.errors, name);
}

std::string readText(RunContext& ctx, std::string_view name) {
  TableSlots& tables = ctx.tables;
  // Position 0 means the table has no such field; the name then goes through readField, which can
  // also find a run variable.
  int field = tables.fieldIndex(name);
  std::optional<Value> v = field != 0 ? tables.getField(field) : readField(ctx, name);
  const std::string* text = v ? std::get_if<std::string>(&*v) : nullptr;
  return text ? *text : std::string();
}

NumValue asNumber(const Value& v) {
  const NumValue* n = std::get_if<NumValue>(&v);
  return n ? *n : NumValue::int32(0);
}

long long wholePosition(const NumValue& v) {
  if (v.isInteger()) return v.integer;
  double whole = std::trunc(v.real);
  if (std::isnan(whole)) return 0;
  // As a double this limit rounds to 2^62, so whatever passes both tests fits the cast, which is
  // undefined out of range. 1e300 and infinity give the limit, and -2.7 gives -2.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<long long>::max() / 2);
  if (whole >= kLimit) return std::numeric_limits<long long>::max() / 2;
  if (whole <= -kLimit) return -(std::numeric_limits<long long>::max() / 2);
  return static_cast<long long>(whole);
}

}  // namespace zephranol
