// Answers, loop bounds and work variables of the divergence phase.
#include "divergence/phase_answers.h"

#include <cmath>

#include "values/num_arith.h"

namespace zephranol {

Value wholePart(const Value& v) {
  const NumValue* n = std::get_if<NumValue>(&v);
  // Integers have no fraction to cut; infinities and NaN also go back unchanged.
  if (n == nullptr || n->isInteger() || !std::isfinite(n->real)) return v;
  // Copying first keeps whatever else the number carries; only its real value is cut, so -3.7
  // becomes -3.
  NumValue whole = *n;
  whole.real = std::trunc(n->real);
  return Value{whole};
}

std::optional<Value> readCountAnswer(const RunVariables& vars, ErrorChannel& errors,
                                     std::string_view name) {
  std::optional<Value> v = vars.read(errors, name);
  if (!v) return std::nullopt;
  return wholePart(*v);
}

std::optional<bool> withinBound(ErrorChannel& errors, const Value& counter, const Value& bound) {
  std::optional<Value> r = evalCompare(errors, counter, bound, CompareOp::LessEqual);
  if (!r) return std::nullopt;
  const bool* b = std::get_if<bool>(&*r);
  return b != nullptr && *b;
}

long long countOf(const Value& bound, long long limit) {
  const NumValue& n = std::get<NumValue>(bound);
  if (n.isInteger()) return n.integer < 0 ? 0 : (n.integer > limit ? limit : n.integer);
  // Written as a negation so that NaN, which fails the comparison, also gives 0 and never reaches
  // the cast.
  if (!(n.real > 0)) return 0;
  // The limit is tested before the cast, because converting a double too large for long long is
  // undefined. With a limit of 10, 12.5 gives 10 and 3.9 gives 3.
  return n.real >= static_cast<double>(limit) ? limit : static_cast<long long>(n.real);
}

void PairVariables::storeInto(RunVariables& vars) const {
  const std::pair<const char*, const std::optional<Value>*> all[] = {
      {"V1", &v1}, {"V2", &v2}, {"N1", &n1}, {"N2", &n2}, {"VR", &vr}, {"VC", &vc},
      {"H1", &h1}, {"H2", &h2}, {"Q", &q},   {"P", &p},   {"I", &i}};
  for (const auto& [name, value] : all) {
    // A value the pair never set is skipped, so this loop leaves that run variable as it was.
    if (*value) vars.assign(name, **value);
  }
}

}  // namespace zephranol
