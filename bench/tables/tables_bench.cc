// The record path of the table engine on a 1024-node transition table
// (1,048,576 records of the eight triangle.dbf fields): appending every
// record with appendBlank and putField and closing, then walking them all
// with getField on every field, against a plain loop that renders the same
// numbers into a buffer. The engine's times should stay of the order of the
// renderings, not of one system call per record.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "support/scratch_dir.h"
#include "tables/table_slots.h"
#include "values/number_text.h"

namespace zephranol {
namespace {

constexpr int kNodes = 1024;

std::string trianglePath() {
  static const testsupport::ScratchDir dir("tables-bench");
  return dir.file("triangle.dbf");
}

std::vector<FieldDesc> triangleFields() {
  auto f = [](const char* name, char type, std::uint32_t length, std::uint8_t decimals) {
    FieldDesc d;
    d.name = name;
    d.type = type;
    d.length = length;
    d.decimals = decimals;
    return d;
  };
  return {f("CITING", 'C', 5, 0), f("CITED", 'C', 5, 0),   f("NCITED", 'N', 5, 0),
          f("NCITING", 'N', 5, 0), f("VALUE", 'N', 19, 8), f("VAL2", 'N', 19, 8),
          f("VAL3", 'N', 19, 8),   f("REVISION", 'N', 6, 0)};
}

double cellValue(int c, int r) { return (c * 7919 + r * 104729) % 100000 / 997.0; }

void appendTriangle(TableSlots& slots) {
  slots.createTable(trianglePath(), triangleFields(), AfterCreate::KeepOpen);
  for (int c = 1; c <= kNodes; ++c) {
    const std::string citing = std::to_string(c);
    for (int r = 1; r <= kNodes; ++r) {
      const double v = cellValue(c, r);
      slots.appendBlank();
      slots.putField(1, citing);
      slots.putField(2, std::to_string(r));
      slots.putField(3, NumValue::int32(r));
      slots.putField(4, NumValue::int32(c));
      slots.putField(5, NumValue::dbl(v, 10, 8));
      slots.putField(6, NumValue::dbl(v / 3, 10, 8));
      slots.putField(7, NumValue::dbl(-v, 10, 8));
      slots.putField(8, NumValue::int32(0));
    }
  }
  slots.closeTable();
}

void BM_AppendTriangleAndClose(benchmark::State& state) {
  ErrorChannel errors;
  TableSlots slots(errors, posixFileSystem());
  for (auto _ : state) appendTriangle(slots);
  state.counters["records"] = kNodes * kNodes;
}
BENCHMARK(BM_AppendTriangleAndClose)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkTriangleGettingEveryField(benchmark::State& state) {
  ErrorChannel errors;
  TableSlots slots(errors, posixFileSystem());
  if (!std::filesystem::exists(trianglePath())) appendTriangle(slots);
  for (auto _ : state) {
    slots.openTable(trianglePath());
    double sum = 0;
    slots.goTop();
    while (!slots.atEnd()) {
      for (int i = 1; i <= 8; ++i) {
        const Value v = slots.getField(i);
        if (const auto* n = std::get_if<NumValue>(&v)) sum += n->asDouble();
      }
      slots.skip(1);
    }
    benchmark::DoNotOptimize(sum);
    slots.closeTable();
  }
}
BENCHMARK(BM_WalkTriangleGettingEveryField)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same numbers rendered into a record-sized buffer.
void BM_RenderTriangleNumbersOnly(benchmark::State& state) {
  char record[84];
  for (auto _ : state) {
    for (int c = 1; c <= kNodes; ++c) {
      for (int r = 1; r <= kNodes; ++r) {
        const double v = cellValue(c, r);
        renderNumber(NumValue::int32(r), 5, 0, record + 11);
        renderNumber(NumValue::int32(c), 5, 0, record + 16);
        renderNumber(NumValue::dbl(v, 10, 8), 19, 8, record + 21);
        renderNumber(NumValue::dbl(v / 3, 10, 8), 19, 8, record + 40);
        renderNumber(NumValue::dbl(-v, 10, 8), 19, 8, record + 59);
        renderNumber(NumValue::int32(0), 6, 0, record + 78);
        benchmark::DoNotOptimize(record);
      }
    }
  }
}
BENCHMARK(BM_RenderTriangleNumbersOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zephranol
