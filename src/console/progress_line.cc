// The progress line's text and its timing.
#include "console/progress_line.h"

#include <algorithm>

#include "core/grouped_count.h"

namespace zephranol {

namespace {

// 1047552 -> "1,047,552"; a count below zero (none yet) as 0.
std::string grouped(long long n) { return groupedCount(n < 0 ? 0 : static_cast<std::uint64_t>(n)); }

// m:ss below an hour, h:mm:ss from there on.
std::string clockText(long long seconds) {
  // Pads to two digits, so 5 becomes "05"; the leading field of the clock text is left unpadded.
  const auto two = [](long long v) {
    std::string text = std::to_string(v);
    if (v < 10) text.insert(text.begin(), '0');
    return text;
  };
  // For example, 3725 seconds give h 1, m 2, s 5 and the text "1:02:05"; 65 seconds give "1:05".
  const long long h = seconds / 3600;
  const long long m = seconds / 60 % 60;
  const long long s = seconds % 60;
  if (h > 0) return std::to_string(h) + ":" + two(m) + ":" + two(s);
  return std::to_string(m) + ":" + two(s);
}

// Rounded, but 100% only once everything is done.
long long percentage(long long done, long long total) {
  // Both callers pass a total above zero, so the division below never meets a zero.
  if (done == total) return 100;
  const double share = 100.0 * static_cast<double>(done) / static_cast<double>(total) + 0.5;
  // 999 of 1000 rounds to 100 and is held at 99 here.
  return std::min(99LL, static_cast<long long>(share));
}

struct Counts {
  long long done;
  long long total;
};

// A total of zero or less means not known, so done is then only kept from being negative.
// Otherwise done never exceeds total, which keeps the percentage within 100 and the time left from
// going below zero.
Counts clamped(long long done, long long total) {
  if (done < 0) done = 0;
  if (total > 0 && done > total) done = total;
  return {done, total};
}

// The estimate of the time left, once something is done and the total is
// known: ", about 0:05 left", else empty.
std::string estimateText(Counts n, double spentSeconds) {
  if (n.total <= 0 || n.done <= 0) return "";
  // Takes the rest to go at the average pace so far: 4 s for 471,040 of 1,047,552 leave about 4.9
  // s, shown as 0:05.
  const double left =
      spentSeconds * static_cast<double>(n.total - n.done) / static_cast<double>(n.done);
  // Rounded up: "0:00 left" while work remains would be wrong.
  return ", about " + clockText(static_cast<long long>(left + 0.999)) + " left";
}

double seconds(std::chrono::steady_clock::duration spent) {
  return std::chrono::duration_cast<std::chrono::duration<double>>(spent).count();
}

}  // namespace

std::string progressText(const std::string& phase, const std::string& unit, long long done,
                         long long total, std::chrono::steady_clock::duration spent) {
  const Counts n = clamped(done, total);
  std::string text = phase + ": " + grouped(n.done);
  if (n.total > 0) text += " of " + grouped(n.total);
  text += " " + unit;
  if (n.total > 0) text += " (" + std::to_string(percentage(n.done, n.total)) + "%)";
  // The fraction counts in the estimate, while the time spent is cut to whole seconds.
  const double spentSeconds = seconds(spent);
  text += ", " + clockText(static_cast<long long>(spentSeconds)) + " spent";
  return text + estimateText(n, spentSeconds);
}

std::string progressText(const std::string& phase, const std::string& unit, long long done,
                         long long total, std::chrono::steady_clock::duration spent,
                         std::size_t width) {
  std::string text = progressText(phase, unit, done, total, spent);
  // The size is in bytes, so a byte counts as one column.
  if (text.size() <= width) return text;
  const Counts n = clamped(done, total);
  const std::string shortest = n.total > 0
                                   ? phase + " " + std::to_string(percentage(n.done, n.total)) + "%"
                                   : phase + ": " + grouped(n.done) + " " + unit;
  // With no known total the estimate is empty, and this is just the shortest form again.
  text = shortest + estimateText(n, seconds(spent));
  if (text.size() <= width) return text;
  return shortest.substr(0, std::min(shortest.size(), width));
}

void ProgressLine::begin(std::string phase, std::string unit, long long total,
                         Clock::time_point now) {
  active_ = true;
  phase_ = std::move(phase);
  unit_ = std::move(unit);
  total_ = total;
  done_ = 0;
  started_ = now;
  // Even if the screen was quiet before, a new phase waits the full quiet time before it shows.
  quietSince_ = now;
  lastDrawn_.reset();
}

std::optional<std::string> ProgressLine::due(Clock::time_point now, std::size_t width) {
  if (!active_ || now - quietSince_ < kQuietBeforeShowing) return std::nullopt;
  if (lastDrawn_ && now - *lastDrawn_ < kRefreshInterval) return std::nullopt;
  // Asking counts as drawing: a caller that drops the returned text gets no other until the
  // refresh interval has passed.
  lastDrawn_ = now;
  return progressText(phase_, unit_, done_, total_, now - started_, width);
}

}  // namespace zephranol
