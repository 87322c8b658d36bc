// Fixtures of the network tests: a run in a scratch directory (the working
// directory while it lives), value tables written through the table engine,
// the network file, an error handler that records every error and answers
// as told, and the literal revision walk that searches the whole order for
// every candidate, to hold the direct-lookup revision against.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "context/run_context.h"
#include "support/file_bytes.h"
#include "support/recording_run.h"
#include "support/scratch_dir.h"
#include "support/virtual_console_backend.h"
#include "tables/table_format.h"
#include "values/num_arith.h"

namespace zephranol::networktest {

using ScratchDir = testsupport::WorkingScratchDir;

using Matrix = std::vector<std::vector<double>>;  // value(a, b) = m[a - 1][b - 1]

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr std::uint32_t kValueLength = 19;
constexpr std::uint8_t kValueDecimals = 8;
constexpr std::uint16_t kValueWidth = 10;

using testsupport::readBytes;
using testsupport::writeBytes;

// Lines joined with CR LF, as HistCite writes them.
inline std::string networkText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The bytes of a transcript file written with these console lines.
inline std::string transcriptBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += "\r\n" + line;
  return bytes + '\x1a';
}

// A table file with its header date (bytes 1-3) blanked, for comparisons.
inline std::string withoutDate(std::string bytes) {
  for (std::size_t i = 1; i <= 3 && i < bytes.size(); ++i) bytes[i] = 0;
  return bytes;
}

// One run's services with a recording handler, on a console that keeps the
// byte stream it is sent; the direction asked for is D.
class TestRun : public testsupport::RecordingRun<VirtualConsoleBackend> {
 public:
  TestRun() : RecordingRun(kRows, kCols, true) { ctx.vars.assign("VCODE", std::string("D")); }

  void direction(const std::string& code) { ctx.vars.assign("VCODE", code); }

  // Writes a value table (post.dbf or ante.dbf) with fields MATR1 ... N 19.8.
  void writeValueTable(const std::string& fileName, const Matrix& m) {
    std::vector<FieldDesc> fields;
    for (std::size_t i = 0; i < m.size(); ++i) {
      FieldDesc f;
      f.name = "MATR" + std::to_string(i + 1);
      f.type = 'N';
      f.length = kValueLength;
      f.decimals = kValueDecimals;
      fields.push_back(f);
    }
    constexpr long long kScratchSlot = 9;
    const int slot = ctx.tables.currentSlot();
    ctx.tables.selectSlot(kScratchSlot);
    ctx.tables.createTable(fileName, fields, AfterCreate::KeepOpen);
    for (const auto& row : m) {
      ctx.tables.appendBlank();
      for (std::size_t i = 0; i < row.size(); ++i) {
        ctx.tables.putField(static_cast<int>(i) + 1,
                            NumValue::dbl(row[i], kValueWidth, kValueDecimals));
      }
    }
    ctx.tables.closeTable();
    ctx.tables.selectSlot(static_cast<long long>(slot));
  }

  // What reached the screen, as the byte stream carries it.
  const std::string& screenStream() {
    ctx.console.present();
    return backend.stream();
  }
};

// The revision walk as the table engine states it, on the transition table
// in the current slot under its index order: every candidate's second leg is
// searched from the first record of the order.
inline void reviseByLiteralWalk(RunContext& ctx) {
  TableSlots& t = ctx.tables;
  ErrorChannel& errors = ctx.errors;
  const int nCiting = t.fieldIndex("NCITING");
  const int nCited = t.fieldIndex("NCITED");
  const int value = t.fieldIndex("VALUE");
  auto number = [&t](int field) { return std::get<NumValue>(t.getField(field)); };
  auto equal = [](const NumValue& a, const NumValue& b) {
    return compareNumbers(a, b, CompareOp::Equal);
  };
  t.goTop();
  while (!t.atEnd()) {
    const NumValue vnciting = number(nCiting);
    while (equal(number(nCiting), vnciting) && !t.atEnd()) {
      const NumValue vncited1 = number(nCited);
      const std::uint32_t vrecno = t.recordNumber();
      const NumValue vval1 = number(value);
      t.skip(1);
      while (equal(number(nCiting), vnciting) && !t.atEnd()) {
        const NumValue vval2 = number(value);
        const NumValue vnciting2 = number(nCited);
        const std::uint32_t vrecno2 = t.recordNumber();
        t.locate([&] { return equal(number(nCited), vncited1) && equal(number(nCiting), vnciting2); });
        const NumValue minusOne = std::get<NumValue>(*evalNegate(errors, NumValue::int32(1)));
        const NumValue vval3 = t.found() && !t.atEnd() ? number(value) : minusOne;
        t.goTo(vrecno);
        const Value sum = *evalAdd(errors, vval2, vval3);
        if (std::get<bool>(*evalCompare(errors, sum, vval1, CompareOp::Less)) &&
            std::get<bool>(*evalCompare(errors, vval3, minusOne, CompareOp::Greater))) {
          t.deleteRecord();
          t.putField(t.fieldIndex("VAL2"), vval2);
          t.putField(t.fieldIndex("VAL3"), vval3);
          t.putField(t.fieldIndex("REVISION"), vnciting2);
        }
        t.goTo(vrecno2);
        t.skip(1);
      }
      t.goTo(vrecno);
      t.skip(1);
    }
  }
}

}  // namespace zephranol::networktest
