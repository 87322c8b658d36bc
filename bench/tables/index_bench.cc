// Building the ordering index of a 1024-node transition table (1,048,576
// records, NCITING = i for record (i-1)*1024+j) on -NCITING, against the work
// any index build has to do at least: a stable sort of the same (key, record
// number) pairs and one sequential write of a file of the index's size. The
// counter "ratio" is build time over that floor; it should stay below 3.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "support/scratch_dir.h"
#include "tables/index_key.h"
#include "tables/table_slots.h"
#include "values/num_arith.h"

namespace zephranol {
namespace {

// Times TableSlots::createIndex on a prepared table and, in the same iteration, a plain sort and
// write of equivalent pairs. The table is built on first use and shared through a function-local
// static, outside the timed spans. In each iteration the index build has to come first, because
// the size of its file sets how many bytes the comparison writes. Only the build time is reported
// as the iteration's time; both sums feed the counters.
constexpr int kNodes = 1024;
constexpr std::uint32_t kRecords = kNodes * kNodes;
constexpr int kNCitingField = 4;

FieldDesc field(const char* name, char type, std::uint32_t length, std::uint8_t decimals = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  return f;
}

// The transition table, written once per process into a scratch directory.
class TransitionTable {
 public:
  // Lets the engine create the empty table, then writes the records straight into the file, a
  // block of 1024 at a time, instead of going through appendBlank and putField. The engine must
  // have closed the table before the stream opens it.
  TransitionTable() {
    ErrorChannel errors;
    TableSlots slots(errors, posixFileSystem());
    const std::vector<FieldDesc> fields = {
        field("CITING", 'C', 5),     field("CITED", 'C', 5),     field("NCITED", 'N', 5),
        field("NCITING", 'N', 5),    field("VALUE", 'N', 19, 8), field("VAL2", 'N', 19, 8),
        field("VAL3", 'N', 19, 8),   field("REVISION", 'N', 6)};
    slots.createTable(table(), fields, AfterCreate::KeepOpen);
    slots.closeTable();
    // Records start at 34 + 32 * 8 = 290. Each is a leading blank plus the field widths: 1 + 4 * 5
    // + 3 * 19 + 6 = 84. A change to the fields must be carried into this length and the format
    // below.
    const std::uint64_t headerLength = 34 + 32 * fields.size();
    const std::size_t recordLength = 84;
    // Opening for both reading and writing keeps the header; an output-only stream would truncate
    // the file.
    std::fstream out(table(), std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(headerLength));
    std::vector<char> block(recordLength * kNodes + 1);  // room for snprintf's NUL
    for (int i = 1; i <= kNodes; ++i) {
      for (int j = 1; j <= kNodes; ++j) {
        char* r = block.data() + recordLength * (j - 1);
        // The terminating NUL lands on the first byte of the next record, which the next pass
        // overwrites, so j must ascend. The last record's NUL falls in the spare byte, which is
        // not written out.
        std::snprintf(r, recordLength + 1, " %-5d%-5d%5d%5d%19.8f%19.8f%19.8f%6d", i, j, j, i,
                      0.5, 0.0, 0.0, 0);
      }
      out.write(block.data(), static_cast<std::streamsize>(recordLength * kNodes));
    }
  }
  std::string table() const { return dir_.file("triangle.dbf"); }
  std::string index() const { return dir_.file("citing.ntx"); }
  std::string plain() const { return dir_.file("plain.bin"); }

 private:
  testsupport::ScratchDir dir_{"index-bench"};
};

TransitionTable& transitionTable() {
  static TransitionTable table;
  return table;
}

// Returns the seconds spent in createIndex alone; opening and closing the table are left out. The
// process aborts if the result is wrong, so no time is reported for a bad index.
double buildIndexSeconds(const TransitionTable& t) {
  ErrorChannel errors;
  TableSlots slots(errors, posixFileSystem());
  slots.openTable(t.table());
  const auto start = std::chrono::steady_clock::now();
  const bool built = slots.createIndex(t.index(), "-nciting", [&slots] {
    return Value(negateNumber(std::get<NumValue>(slots.getField(kNCitingField))));
  });
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // The first entry is the first record of the highest NCITING.
  if (!built || slots.lastRecord() != kRecords ||
      slots.recordNumber() != (kNodes - 1) * kNodes + 1) {
    // The expected record is 1023 * 1024 + 1 = 1047553: key -1024 sorts lowest, and among its 1024
    // equal keys the lowest record number comes first.
    std::abort();
  }
  slots.closeTable();
  return took.count();
}

using Pair = std::pair<std::array<char, 10>, std::uint32_t>;

double sortAndWriteSeconds(const TransitionTable& t, const std::vector<Pair>& unsorted,
                           std::size_t fileSize) {
  const auto start = std::chrono::steady_clock::now();
  // The copy is part of the timed work and leaves the input unsorted for the next iteration.
  std::vector<Pair> pairs = unsorted;
  // Only keys are compared; stability keeps equal keys in record order, as the index has them.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.first < b.first; });
  std::vector<char> file(fileSize);
  // The smaller size bounds the copy on both sides; if the index file is larger than the pairs,
  // the rest stays zero.
  std::memcpy(file.data(), pairs.data(), std::min(fileSize, pairs.size() * sizeof(Pair)));
  std::ofstream out(t.plain(), std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  // Closing inside the timed span makes the stream's last flush count.
  out.close();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(pairs.data());
  return took.count();
}

void BM_IndexBuildAgainstSortAndWrite(benchmark::State& state) {
  TransitionTable& t = transitionTable();
  const IndexKeyFormat format{IndexKeyType::Numeric, 10, 0};
  std::vector<Pair> pairs;
  pairs.reserve(kRecords);
  for (std::uint32_t r = 0; r < kRecords; ++r) {
    // Records 1 to 1024 get key -1, the next 1024 get -2. The cast comes before the minus, since
    // negating the unsigned quotient would wrap around.
    const std::string key = keyBytes(NumValue::int32(-static_cast<int>(r / kNodes + 1)), format);
    Pair p;
    std::memcpy(p.first.data(), key.data(), p.first.size());
    p.second = r + 1;
    pairs.push_back(p);
  }
  double build = 0, floor = 0;
  for (auto _ : state) {
    const double b = buildIndexSeconds(t);
    const double f = sortAndWriteSeconds(t, pairs, std::filesystem::file_size(t.index()));
    state.SetIterationTime(b);
    build += b;
    floor += f;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["build_ms"] = 1000 * build / n;
  state.counters["sort_write_ms"] = 1000 * floor / n;
  // Total over total: builds of 1.0 s against floors of 0.5 s give 2.
  state.counters["ratio"] = build / floor;
  state.counters["index_bytes"] = static_cast<double>(std::filesystem::file_size(t.index()));
}
BENCHMARK(BM_IndexBuildAgainstSortAndWrite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace zephranol
