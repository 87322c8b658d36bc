// The pairwise divergence phase. One linear routine: the structure rows of
// temp.dbf, the empty iij.dbf, then every ordered pair of matrices in record
// order of iij.dbf.
//
// A pair whose two matrices read completely is computed from memory; each
// matrix file is read once, the first time a pair needs it, with its files
// opened in the order the steps open them, so that a missing matrix, a
// blank answer or an unusual table raises its error at the same moment.
// A matrix beyond the memory budget but small (kPairWorkBytes) is read for
// its pairs alone instead: matrix r for the pairs of its record, matrix c
// for one pair, and computed in memory all the same. Any pair that does not
// fit either way goes step by step through the table engine.
#include "divergence/divergence_table.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "context/phase_progress.h"
#include "context/run_context.h"
#include "divergence/divergence_kernel.h"
#include "divergence/divergence_names.h"
#include "divergence/empty_divergence_table.h"
#include "divergence/matrix_cache.h"
#include "divergence/matrix_decoder.h"
#include "divergence/memory_budget.h"
#include "divergence/pair_result.h"
#include "divergence/pair_jobs.h"
#include "divergence/phase_answers.h"
#include "divergence/step_by_step_pair.h"

namespace zephranol {

namespace {

using namespace divergence;

constexpr long long kCountLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kRowLimit = std::numeric_limits<std::uint32_t>::max();
// Records of iij.dbf whose pairs the workers may compute ahead of the one
// being written: enough to keep them busy across a record's end.
constexpr long long kRecordsAhead = 3;
// A matrix that the budget leaves out is still read into memory for its
// pairs alone when it takes at most this many bytes (decodedMatrixBytes);
// two such matrices at most are held at once, whatever the budget.
constexpr std::uint64_t kPairWorkBytes = std::uint64_t{1} << 20;

class DivergencePhase {
 public:
  DivergencePhase(RunContext& ctx, PairComputation computation, std::uint64_t memoryBudget)
      : ctx_(ctx),
        tables_(ctx.tables),
        errors_(ctx.errors),
        vars_(ctx.vars),
        inMemory_(computation == PairComputation::InMemory),
        cache_(memoryBudget) {}

  void run() {
    const std::optional<long long> count = buildEmptyDivergenceTable(ctx_);
    if (!count) return;
    matrixCount_ = *count;
    pairLoop();
  }

 private:
  bool ending() const { return errors_.endRequested(); }

  void pairLoop() {
    // Every matrix against every other one.
    const long long perRecord = std::max(matrixCount_ - 1, 0LL);
    PhaseProgress progress(ctx_, "Divergence", "pairs", matrixCount_ * perRecord);
    while (!tables_.atEnd()) {
      const long long r = tables_.recordNumber();
      record_ = r;
      recordMatrix_.reset();
      handOverAhead(r);
      long long c = 1;
      bool ok = true;
      long long done = (r - 1) * perRecord;
      while (c <= matrixCount_) {
        if (r == c && c < matrixCount_) ++c;
        if (r == c && c == matrixCount_) break;
        progress.set(done++);
        ctx_.pollCancel();
        if (ending()) break;
        if (!(ok = computePair(r, c))) break;
        ++c;
      }
      storeVariables(r, c);
      if (!ok || ending()) return;
      tables_.selectSlot(kTableSlot);
      tables_.skip(1);
      if (ending()) return;
    }
  }

  // Hands the workers the pairs of records r … r + kRecordsAhead - 1 that
  // are not yet theirs, once the matrices of a record are in memory. A pair
  // whose matrices are not both held, or that is of an unusual form, is
  // left to the run thread.
  void handOverAhead(long long r) {
    if (!inMemory_ || ctx_.pool.workers() == 0 || !answersReady()) return;
    if (!workers_) workers_ = std::make_unique<PairJobs>(ctx_.pool);
    workers_->release(r);
    const long long rowBound = countOf(*vrow_, kCountLimit);
    for (long long record = r; record < r + kRecordsAhead && record <= matrixCount_; ++record) {
      const DecodedMatrix* b = cache_.find(record);
      if (b == nullptr || workers_->submitted(record)) continue;
      std::vector<PairTerms> pairs(static_cast<std::size_t>(matrixCount_) + 1);
      bool any = false;
      for (long long c = 1; c <= matrixCount_; ++c) {
        const DecodedMatrix* a = cache_.find(c);
        if (c == record || a == nullptr) continue;
        const auto rowCount =
            static_cast<std::uint32_t>(std::min<long long>(rowBound, a->recordCount));
        // The workers read the frequencies of all of a matrix's rows, which
        // stay as long as the matrix does.
        if (rowCount != a->rows || rowCount != b->rows) continue;
        const std::optional<PairTerms> terms = plainTerms(*a, *b, rowCount);
        if (!terms) continue;
        pairs[static_cast<std::size_t>(c)] = *terms;
        any = true;
      }
      if (any) workers_->submit(record, std::move(pairs));
    }
  }

  // The pair's plain loop: from the workers when they have it, else here.
  std::optional<PairOutcome> plainPair(const DecodedMatrix& a, const DecodedMatrix& b,
                                       std::uint32_t rowCount, long long c) {
    if (workers_) {
      std::optional<PairSum> sum = workers_->take(record_, static_cast<std::size_t>(c), [this] {
        ctx_.pollCancel();
        return !ending();
      });
      if (sum) {
        if (!sum->complete) return std::nullopt;
        const std::vector<double>& qs = a.frequencies(rowCount);
        const std::vector<double>& ps = b.frequencies(rowCount);
        return outcomeOfSum(sum->sum, qs.back(), ps.back());
      }
      if (ending()) return std::nullopt;
    }
    return fastPair(errors_, a, b, rowCount);
  }

  void storeVariables(long long r, long long c) {
    setMatrixCounter(vars_, c);
    vars_.assign("VRECNO", Value{NumValue::int32(static_cast<std::int32_t>(r))});
    last_.storeInto(vars_);
  }

  // True once the answers the in-memory pairs need have been read: VROW,
  // and VCOL unless no row is ever used.
  bool answersReady() const {
    return vrow_ && (vcol_ || countOf(*vrow_, kCountLimit) == 0);
  }

  bool computePair(long long r, long long c) {
    last_.v1 = Value{matrixName(c)};
    last_.v2 = Value{matrixName(r)};
    const DecodedMatrix* a = inMemory_ ? cache_.find(c) : nullptr;
    const DecodedMatrix* b = inMemory_ ? held(r) : nullptr;
    if (a && b) return computeFromMemory(*a, *b, c);

    // Open what is not in memory, matrix c first, as the steps open them.
    const bool openedA = a == nullptr;
    const bool openedB = b == nullptr;
    if (openedA && !open(kMatrixCSlot, c)) return false;
    if (openedB && !open(kMatrixRSlot, r)) return false;
    if (inMemory_) {
      if (!readAnswersAsTheStepsDo(a)) return false;
      if (answersReady()) {
        if (!a) a = decoded(kMatrixCSlot, c);
        if (!b) b = decoded(kMatrixRSlot, r);
        if (ending()) return false;
        if (a && b) return computeFromMemory(*a, *b, c);
      }
    }
    // Step by step, with both tables open.
    if (!openedA && !open(kMatrixCSlot, c)) return false;
    if (!openedB && !open(kMatrixRSlot, r)) return false;
    return computePairStepByStep(ctx_, c, last_);
  }

  bool open(long long slot, long long matrix) {
    tables_.selectSlot(slot);
    // Matrices copied from a system whose names ignore capitals
    // (MATR1.DBF) are found as well.
    tables_.openTable(matrixName(matrix), NameMatch::AnyCapitals);
    return !ending();
  }

  // The first row test of a pair reads VROW; when it holds and matrix c has
  // a record, the first column test reads VCOL. Answers of other kinds are
  // left to the step-by-step pair, whose comparisons report them. `a` is
  // matrix c when it is in memory (else its table is open).
  bool readAnswersAsTheStepsDo(const DecodedMatrix* a) {
    if (!vrow_) {
      std::optional<Value> v = readCountAnswer(vars_, errors_, "VROW");
      if (!v) return false;
      if (!isNumber(*v)) return true;
      vrow_ = *v;
    }
    if (vcol_ || countOf(*vrow_, kCountLimit) == 0) return true;
    if (a != nullptr) {
      if (a->recordCount == 0) return true;
    } else {
      tables_.selectSlot(kMatrixCSlot);
      if (tables_.currentTable() == nullptr || tables_.atEnd()) return true;
    }
    std::optional<Value> v = readCountAnswer(vars_, errors_, "VCOL");
    if (!v) return false;
    if (isNumber(*v)) vcol_ = *v;
    return true;
  }

  // The matrix in `slot` read into memory, or nothing when it cannot be
  // (the step-by-step pair then reads it from its file): a table of an
  // unusual form, or one too large for what is left of the memory budget.
  const DecodedMatrix* decoded(long long slot, long long number) {
    if (const DecodedMatrix* m = cache_.find(number)) return m;
    tables_.selectSlot(slot);
    const auto rowLimit =
        static_cast<std::uint32_t>(std::min<long long>(countOf(*vrow_, kCountLimit), kRowLimit));
    const long long cols = vcol_ ? countOf(*vcol_, kCountLimit) : 0;
    const std::uint64_t rows = cols == 0 ? 0 : std::min(rowLimit, tables_.lastRecord());
    const std::uint64_t bytes = decodedMatrixBytes(rows, static_cast<std::uint64_t>(cols));
    const bool kept = cache_.fits(bytes);
    if (!kept && bytes > kPairWorkBytes) return nullptr;
    std::optional<DecodedMatrix> m =
        decodeCurrentTable(tables_, rowLimit, static_cast<std::uint32_t>(cols), columnCheck_);
    if (!m) return nullptr;
    if (kept) {
      cache_.keep(number, std::move(*m), bytes);
      return cache_.find(number);
    }
    // For this record's pairs (matrix r) or for this pair alone (matrix c).
    std::optional<DecodedMatrix>& held = number == record_ ? recordMatrix_ : pairMatrix_;
    held = std::move(m);
    return &*held;
  }

  // Matrix `number` when it is in memory for more than the current pair:
  // kept within the budget, or read for the pairs of the current record.
  const DecodedMatrix* held(long long number) const {
    if (const DecodedMatrix* m = cache_.find(number)) return m;
    return number == record_ && recordMatrix_ ? &*recordMatrix_ : nullptr;
  }

  // Closes whatever the pair opened, then writes its result.
  bool computeFromMemory(const DecodedMatrix& a, const DecodedMatrix& b, long long c) {
    const auto rowCount = static_cast<std::uint32_t>(
        std::min<long long>(countOf(*vrow_, kCountLimit), a.recordCount));
    const NumValue& n1 = a.totalOverRows(rowCount);
    const NumValue& n2 = b.totalOverRows(rowCount);
    std::optional<PairOutcome> outcome = plainPair(a, b, rowCount, c);
    if (ending()) return false;
    if (!outcome) outcome = generalPair(errors_, a, b, rowCount, n1, n2);
    if (!outcome) return false;
    rememberPair(a, b, rowCount, n1, n2, *outcome);

    for (long long slot : {kMatrixCSlot, kMatrixRSlot}) {
      if (tables_.tableInSlot(static_cast<int>(slot)) == nullptr) continue;
      tables_.selectSlot(slot);
      tables_.closeTable();
      if (ending()) return false;
    }
    return writePairResult(ctx_, c, outcome->sum);
  }

  // The work variables as the steps leave them after this pair.
  void rememberPair(const DecodedMatrix& a, const DecodedMatrix& b, std::uint32_t rowCount,
                    const NumValue& n1, const NumValue& n2, const PairOutcome& outcome) {
    last_.n1 = Value{n1};
    last_.n2 = Value{n2};
    last_.vr = Value{NumValue::int32(static_cast<std::int32_t>(rowCount) + 1)};
    if (rowCount > 0) {
      last_.vc = Value{NumValue::int32(static_cast<std::int32_t>(a.cols) + 1)};
      if (a.cols > 0) {
        last_.h1 = Value{a.lastFieldName};
        last_.h2 = Value{b.lastFieldName};
      }
    }
    if (outcome.lastQ) last_.q = outcome.lastQ;
    if (outcome.lastP) last_.p = outcome.lastP;
    last_.i = outcome.sum;
  }

  RunContext& ctx_;
  TableSlots& tables_;
  ErrorChannel& errors_;
  RunVariables& vars_;
  const bool inMemory_;
  long long record_ = 0;  // the record of iij.dbf being computed
  long long matrixCount_ = 0;
  std::optional<Value> vrow_;
  std::optional<Value> vcol_;
  MatrixCache cache_;
  ColumnCheck columnCheck_;
  // Matrices beyond the budget read for their pairs alone: matrix r for the
  // pairs of record record_, and matrix c of the latest such pair.
  std::optional<DecodedMatrix> recordMatrix_;
  std::optional<DecodedMatrix> pairMatrix_;
  PairVariables last_;
  // Last, so that the workers stop before the matrices they read go.
  std::unique_ptr<PairJobs> workers_;
};

}  // namespace

void buildDivergenceTable(RunContext& ctx, PairComputation computation,
                          std::uint64_t memoryBudget) {
  DivergencePhase(ctx, computation, memoryBudget).run();
}

void buildDivergenceTable(RunContext& ctx) {
  buildDivergenceTable(ctx, PairComputation::InMemory, matrixMemoryBudget(ctx.settings));
}

}  // namespace zephranol
