// The block pipeline of the report bodies.
#include "network/report_body.h"

#include <deque>
#include <memory>

#include "run/context/run_context.h"
#include "run/core/ordered_work.h"
#include "run/core/worker_threads.h"

namespace zephranol {

namespace {

// Records walked per block: formatting a block takes about a millisecond.
constexpr std::size_t kRecordsPerBlock = 2048;
// Blocks read ahead of the one being printed, per thread.
constexpr std::size_t kBlocksAheadPerThread = 2;

struct Block {
  std::vector<ReportRecord> records;  // those that give lines
  std::size_t count = 0;              // of records in use
  std::vector<std::uint32_t> recordEnds;  // lines after each record
  ReportLines lines;
};

void formatBlock(Block& block, FormatReportRecord format) {
  block.lines.clear();
  block.recordEnds.clear();
  for (std::size_t r = 0; r < block.count; ++r) {
    format(block.lines, block.records[r]);
    block.recordEnds.push_back(static_cast<std::uint32_t>(block.lines.size()));
  }
}

// Prints the block's lines, looking at the keyboard before each record's;
// false when the run's end was requested.
bool printBlock(RunContext& ctx, const Block& block) {
  std::size_t line = 0;
  for (std::size_t r = 0; r < block.count; ++r) {
    ctx.pollKeyboard();
    if (ctx.errors.endRequested()) return false;
    for (; line < block.recordEnds[r]; ++line) ctx.console.printLine(block.lines.line(line));
  }
  return true;
}

}  // namespace

void writeReportBody(RunContext& ctx, const ReadReportRecord& read, FormatReportRecord format) {
  TableSlots& tables = ctx.tables;
  const unsigned threads = workerThreadCount();
  const std::size_t blocksAhead = kBlocksAheadPerThread * threads;
  // Blocks are used over again: fresh memory for every block would cost
  // more than the formatting it holds. The work is declared last, so that
  // its workers are gone before the blocks they write into.
  std::deque<std::unique_ptr<Block>> inFlight;
  std::vector<std::unique_ptr<Block>> spare;
  OrderedWork work(threads);

  const auto printOldest = [&]() {
    work.takeOldest();
    std::unique_ptr<Block> block = std::move(inFlight.front());
    inFlight.pop_front();
    const bool goOn = printBlock(ctx, *block);
    spare.push_back(std::move(block));
    return goOn;
  };

  while (!tables.atEnd()) {
    std::unique_ptr<Block> block;
    if (spare.empty()) {
      block = std::make_unique<Block>();
    } else {
      block = std::move(spare.back());
      spare.pop_back();
    }
    block->count = 0;
    for (std::size_t walked = 0; walked < kRecordsPerBlock && !tables.atEnd(); ++walked) {
      ctx.pollKeyboard();
      if (ctx.errors.endRequested()) return;
      if (block->count == block->records.size()) block->records.emplace_back();
      if (read(block->records[block->count])) ++block->count;
      tables.skip(1);
    }
    Block& submitted = *block;
    inFlight.push_back(std::move(block));
    work.submit([&submitted, format] { formatBlock(submitted, format); });
    if (inFlight.size() > blocksAhead && !printOldest()) return;
  }
  while (!inFlight.empty()) {
    if (!printOldest()) return;
  }
}

}  // namespace zephranol
