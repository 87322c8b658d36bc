// The progress line: its text, and when it is due on a clock the test sets.
#include "console/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zephranol {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Room for the whole text: an 80-column window, short of its last column.
constexpr std::size_t kWide = 79;

// One call of progressText with the text it must give; spent may hold part seconds, which the text
// never shows.
struct TextCase {
  long long done;
  long long total;
  std::chrono::steady_clock::duration spent;
  const char* text;
};

// The share is rounded to the nearest percent but held at 99 until all is done: 471,040 of
// 1,047,552 is 44.97%, shown as 45%, while 999 of 1,000 stays at 99%. Time spent drops part
// seconds and the estimate rounds them up: 4.3 s * 576,512 / 471,040 is 5.26 s, shown as 0:06.
TEST(ProgressLine, TextGivesCountsShareTimeSpentAndTheEstimateLeft) {
  // Counts out of range are pulled to its ends, 1,200 of 1,000 to 1,000 and -1 to 0. With nothing
  // done there is no rate to estimate from, and a total of 0 drops the share too.
  const TextCase cases[] = {
      {471040, 1047552, milliseconds(4300),
       "Divergence: 471,040 of 1,047,552 pairs (45%), 0:04 spent, about 0:06 left"},
      {0, 1047552, milliseconds(1200), "Divergence: 0 of 1,047,552 pairs (0%), 0:01 spent"},
      {999, 1000, seconds(3600 + 61),
       "Divergence: 999 of 1,000 pairs (99%), 1:01:01 spent, about 0:04 left"},
      {1000, 1000, seconds(75), "Divergence: 1,000 of 1,000 pairs (100%), 1:15 spent, about 0:00 left"},
      {1200, 1000, seconds(75), "Divergence: 1,000 of 1,000 pairs (100%), 1:15 spent, about 0:00 left"},
      {1, 3, seconds(10), "Divergence: 1 of 3 pairs (33%), 0:10 spent, about 0:20 left"},
      {5, 0, seconds(2), "Divergence: 5 pairs, 0:02 spent"},
      {-1, 100, seconds(2), "Divergence: 0 of 100 pairs (0%), 0:02 spent"},
      {100, 1000, seconds(600 * 9 + 1), "Divergence: 100 of 1,000 pairs (10%), 1:30:01 spent, about 13:30:09 left"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(progressText("Divergence", "pairs", c.done, c.total, c.spent), c.text);
  }
}

struct WidthCase {
  std::size_t width;
  long long total;
  const char* text;
};

// The longest form that fits whole is taken. The full text has 71 characters, so 70 columns
// already get the short form of 30, and 29 columns the 13 of name and percentage; below that the
// text is cut.
TEST(ProgressLine, NarrowWindowsKeepThePercentageAndThenTheTimeLeft) {
  // 86,237 of 1,047,552 pairs after 6.3 s: 8%, about 1:11 left.
  const WidthCase cases[] = {
      {79, 1047552, "Divergence: 86,237 of 1,047,552 pairs (8%), 0:06 spent, about 1:11 left"},
      {71, 1047552, "Divergence: 86,237 of 1,047,552 pairs (8%), 0:06 spent, about 1:11 left"},
      {70, 1047552, "Divergence 8%, about 1:11 left"},
      {39, 1047552, "Divergence 8%, about 1:11 left"},
      {30, 1047552, "Divergence 8%, about 1:11 left"},
      {29, 1047552, "Divergence 8%"},
      {19, 1047552, "Divergence 8%"},
      {13, 1047552, "Divergence 8%"},
      {12, 1047552, "Divergence 8"},
      {0, 1047552, ""},
      // Without a total there is neither a percentage nor an estimate.
      {79, 0, "Divergence: 86,237 pairs, 0:06 spent"},
      {30, 0, "Divergence: 86,237 pairs"},
      {18, 0, "Divergence: 86,237"},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " columns");
    EXPECT_EQ(progressText("Divergence", "pairs", 86237, c.total, milliseconds(6300), c.width),
              c.text);
  }
  // No estimate before anything is done: the percentage alone.
  EXPECT_EQ(progressText("Divergence", "pairs", 0, 1047552, seconds(2), 39), "Divergence 0%");
}

TEST(ProgressLine, TimeStoppedCountsNeitherAsSpentNorInTheEstimate) {
  ProgressLine line;
  const std::chrono::steady_clock::time_point zero{};
  line.begin("T", "units", 100, zero);
  line.setDone(50);
  // Of the 64 seconds on the clock 60 are taken out, which leaves 4 s for the first 50 units and
  // so 4 s for the other 50.
  line.stopped(seconds(60));
  EXPECT_EQ(line.due(zero + seconds(64), kWide).value_or(""),
            "T: 50 of 100 units (50%), 0:04 spent, about 0:04 left");
}

// A step of the clock and what is due then: the text, or "" for nothing.
struct Step {
  milliseconds at;
  const char* event;  // "", "write", "end" or "begin"
  const char* due;
};

// A text shown at 1000 ms is not due again at 1100 but is at 1250, and a write at 1300 starts the
// full second anew. The estimate grows while the count stands still: 1.25 s * 90 / 10 is 11.25 s,
// shown as 0:12.
TEST(ProgressLine, ShownAfterASecondWithoutOutputAndRefreshedAFewTimesASecond) {
  const Step steps[] = {
      {milliseconds(0), "begin", ""},
      {milliseconds(999), "", ""},
      {milliseconds(1000), "", "T: 10 of 100 units (10%), 0:01 spent, about 0:09 left"},
      {milliseconds(1100), "", ""},
      {milliseconds(1250), "", "T: 10 of 100 units (10%), 0:01 spent, about 0:12 left"},
      {milliseconds(1300), "write", ""},
      {milliseconds(2299), "", ""},
      {milliseconds(2300), "", "T: 10 of 100 units (10%), 0:02 spent, about 0:21 left"},
      {milliseconds(3000), "end", ""},
      {milliseconds(9000), "", ""},
      {milliseconds(9000), "begin", ""},
      {milliseconds(9500), "", ""},
      {milliseconds(10000), "", "T: 0 of 100 units (0%), 0:01 spent"},
  };
  // One object lives through all steps, so their order matters: the second begin has to clear the
  // count and the start time of the first.
  ProgressLine line;
  const std::chrono::steady_clock::time_point zero{};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.at.count() << " ms " << s.event);
    const auto now = zero + s.at;
    const std::string event = s.event;
    if (event == "begin") line.begin("T", "units", 100, now);
    if (event == "write") line.screenWritten(now);
    if (event == "end") line.end();
    // Sets the count once, at the 999 ms step. The time limit keeps the second run at 0 units,
    // which its last step expects.
    if (event == "" && line.active() && line.done() == 0 && s.at < milliseconds(9000)) line.setDone(10);
    EXPECT_EQ(line.due(now, kWide).value_or(""), s.due);
  }
}

}  // namespace
}  // namespace zephranol
