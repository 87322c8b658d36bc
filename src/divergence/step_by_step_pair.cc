// The step-by-step pair: the totals pass, the divergence pass, and the write.
//
// Every cell is read as the steps read it, through the name of the field at
// its position, but what a name comes to is looked up once per column and
// table while the pair's two tables stay open: a field name that is a name
// alone always reads that field (the first of that name), so the lookup
// gives the same value every time. Names that are more than that (empty,
// an expression, a name the table lacks) are read the long way every time,
// errors and all. The answers VROW and VCOL are likewise read from the run
// variables once they are there: nothing assigns them during a pair.
#include "divergence/step_by_step_pair.h"

#include <vector>

#include "context/run_context.h"
#include "divergence/divergence_kernel.h"
#include "divergence/divergence_names.h"
#include "divergence/pair_result.h"
#include "tables/named_fields.h"
#include "values/num_arith.h"

namespace zephranol {

namespace {

using namespace divergence;

// One column of a matrix as its name reads it: field is -1 before the name
// is looked up, then the field it reads, or 0 for the long way.
struct ResolvedColumn {
  int field = -1;
  Value name;
};

class StepByStepPair {
 public:
  StepByStepPair(RunContext& ctx, PairVariables& pair)
      : ctx_(ctx), tables_(ctx.tables), errors_(ctx.errors), pair_(pair) {}

  bool ending() const { return errors_.endRequested(); }

  // VR <= VROW and A is not past its last record; nothing when ending.
  std::optional<bool> rowContinues(const Value& vr) {
    ctx_.pollCancel();
    if (ending()) return std::nullopt;
    const Value* vrow = answer(vrow_, "VROW");
    if (vrow == nullptr) return std::nullopt;
    std::optional<bool> within = withinBound(errors_, vr, *vrow);
    if (!within || !*within) return within;
    tables_.selectSlot(kMatrixCSlot);
    return !tables_.atEnd();
  }

  std::optional<bool> columnContinues(const Value& vc) {
    const Value* vcol = answer(vcol_, "VCOL");
    if (vcol == nullptr) return std::nullopt;
    return withinBound(errors_, vc, *vcol);
  }

  // The value of field `vc` of the table in `slot`, read through its name.
  std::optional<Value> cell(long long slot, const Value& vc, std::optional<Value>& nameVar) {
    tables_.selectSlot(slot);
    const long long position = std::get<NumValue>(vc).integer;
    if (const ResolvedColumn* column = resolved(slot, position)) {
      nameVar = column->name;
      return tables_.getField(column->field);
    }
    std::string name = tables_.fieldName(position);
    nameVar = Value{name};
    return readNamedField(tables_, ctx_.vars, errors_, name);
  }

  // Advances B, then A, and counts the row.
  bool nextRow(Value& vr) {
    tables_.selectSlot(kMatrixRSlot);
    tables_.skip(1);
    if (ending()) return false;
    tables_.selectSlot(kMatrixCSlot);
    tables_.skip(1);
    if (ending()) return false;
    return increment(vr);
  }

  bool increment(Value& counter) {
    std::optional<Value> next = evalAdd(errors_, counter, Value{NumValue::int32(1)});
    if (!next) return false;
    counter = std::move(*next);
    return true;
  }

  // The walk over the cells that both passes make: rows while VR passes
  // the row test, within a row columns while VC passes the column test,
  // `visit(vc)` for each cell; VR and VC kept in the pair's variables as the
  // steps leave them. False when a step failed.
  template <typename Visit>
  bool forEachCell(Visit visit) {
    Value vr = NumValue::int32(1);
    for (;;) {
      pair_.vr = vr;
      std::optional<bool> more = rowContinues(vr);
      if (!more) return false;
      if (!*more) break;
      Value vc = NumValue::int32(1);
      for (;;) {
        pair_.vc = vc;
        std::optional<bool> inRow = columnContinues(vc);
        if (!inRow) return false;
        if (!*inRow) break;
        if (!visit(vc)) return false;
        if (!increment(vc)) return false;
      }
      pair_.vc = vc;
      if (!nextRow(vr)) return false;
    }
    pair_.vr = vr;
    return true;
  }

  bool totalsPass(Value& n1, Value& n2) {
    n1 = NumValue::int32(0);
    n2 = NumValue::int32(0);
    return forEachCell([&](const Value& vc) {
      return addCell(kMatrixCSlot, vc, pair_.h1, n1) && addCell(kMatrixRSlot, vc, pair_.h2, n2);
    });
  }

  bool addCell(long long slot, const Value& vc, std::optional<Value>& nameVar, Value& total) {
    std::optional<Value> v = cell(slot, vc, nameVar);
    if (!v || ending()) return false;
    std::optional<Value> sum = evalAdd(errors_, total, *v);
    if (!sum) return false;
    total = std::move(*sum);
    return true;
  }

  bool divergencePass(const Value& n1, const Value& n2, Value& sum) {
    sum = NumValue::int32(0);
    return forEachCell([&](const Value& vc) {
      std::optional<Value> q = quotient(kMatrixCSlot, vc, pair_.h1, n1);
      if (!q) return false;
      pair_.q = *q;
      std::optional<Value> p = quotient(kMatrixRSlot, vc, pair_.h2, n2);
      if (!p) return false;
      pair_.p = *p;
      if (!addDivergenceTerm(errors_, *q, *p, sum)) return false;
      pair_.i = sum;
      return true;
    });
  }

  std::optional<Value> quotient(long long slot, const Value& vc, std::optional<Value>& nameVar,
                                const Value& total) {
    std::optional<Value> v = cell(slot, vc, nameVar);
    if (!v || ending()) return std::nullopt;
    return evalDivide(errors_, *v, total);
  }

  bool rewind() {
    tables_.selectSlot(kMatrixCSlot);
    tables_.goTop();
    if (ending()) return false;
    tables_.selectSlot(kMatrixRSlot);
    tables_.goTop();
    return !ending();
  }

  // What the name of field `position` of the table in `slot` (the current
  // slot) reads, when it reads that field's plain value; else nothing.
  const ResolvedColumn* resolved(long long slot, long long position) {
    std::vector<ResolvedColumn>& columns = columns_[slot == kMatrixCSlot ? 0 : 1];
    if (columns.empty()) columns.resize(static_cast<std::size_t>(tables_.fieldCount()) + 1);
    if (position < 1 || position >= static_cast<long long>(columns.size())) return nullptr;
    ResolvedColumn& column = columns[static_cast<std::size_t>(position)];
    if (column.field < 0) {
      const std::string name = tables_.fieldName(position);
      column.field = plainFieldPosition(tables_, name);
      column.name = Value{name};
    }
    return column.field > 0 ? &column : nullptr;
  }

  // The answer `name` as the steps read it, kept once it has been read.
  const Value* answer(std::optional<Value>& kept, std::string_view name) {
    if (!kept) kept = readCountAnswer(ctx_.vars, errors_, name);
    return kept ? &*kept : nullptr;
  }

  void closeBoth() {
    tables_.selectSlot(kMatrixCSlot);
    tables_.closeTable();
    tables_.selectSlot(kMatrixRSlot);
    tables_.closeTable();
  }

 private:
  RunContext& ctx_;
  TableSlots& tables_;
  ErrorChannel& errors_;
  PairVariables& pair_;
  std::optional<Value> vrow_;
  std::optional<Value> vcol_;
  // Tables A and B, by column position (from 1); empty until first read.
  std::vector<ResolvedColumn> columns_[2];
};

}  // namespace

bool computePairStepByStep(RunContext& ctx, long long c, PairVariables& pair) {
  StepByStepPair walk(ctx, pair);
  Value n1;
  Value n2;
  if (!walk.totalsPass(n1, n2)) return false;
  pair.n1 = n1;
  pair.n2 = n2;
  if (!walk.rewind()) return false;
  Value sum;
  if (!walk.divergencePass(n1, n2, sum)) return false;
  pair.i = sum;
  walk.closeBoth();
  if (ctx.errors.endRequested()) return false;

  return writePairResult(ctx, c, sum);
}

}  // namespace zephranol
