// ProgressLine: what the bottom row says while a phase works without writing
// to the screen, and when it says it. Pure logic on the times it is given;
// the console draws the text over its bottom row, outside the screen model.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace zephranol {

// "Divergence: 471,040 of 1,047,552 pairs (45%), 0:04 spent, about 0:05
// left". The estimate is left out until something is done, the percentage
// when the total is not known (zero).
std::string progressText(const std::string& phase, const std::string& unit, long long done,
                         long long total, std::chrono::steady_clock::duration spent);

// The longest form that fits in `width` columns: the whole text; then the
// percentage and the time left ("Divergence 45%, about 0:05 left"); then the
// percentage alone ("Divergence 45%"), or the count where the total is not
// known; the last form cut to the width when even that is too long.
std::string progressText(const std::string& phase, const std::string& unit, long long done,
                         long long total, std::chrono::steady_clock::duration spent,
                         std::size_t width);

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // A phase that has written nothing for this long shows its progress, and
  // the line is drawn again at most this often.
  static constexpr Clock::duration kQuietBeforeShowing = std::chrono::seconds(1);
  static constexpr Clock::duration kRefreshInterval = std::chrono::milliseconds(250);

  // A phase starts: `total` units of work from now.
  void begin(std::string phase, std::string unit, long long total, Clock::time_point now);
  // The phase is over; nothing is due until the next begin.
  void end() { active_ = false; }
  bool active() const { return active_; }

  // As cheap as a store: the phases call it in their loops.
  void setDone(long long done) { done_ = done; }
  long long done() const { return done_; }

  // The screen was written to: the quiet time starts again.
  void screenWritten(Clock::time_point now) { quietSince_ = now; }

  // The program was stopped (suspended) for this long: the time spent and
  // the estimate count running time only.
  void stopped(Clock::duration length) { started_ += length; }

  // The text to draw now in `width` columns, or nothing: not in a phase, not
  // quiet for long enough yet, or drawn less than a refresh interval ago.
  std::optional<std::string> due(Clock::time_point now, std::size_t width);

 private:
  bool active_ = false;
  std::string phase_;
  std::string unit_;
  long long total_ = 0;
  long long done_ = 0;
  Clock::time_point started_{};
  Clock::time_point quietSince_{};
  std::optional<Clock::time_point> lastDrawn_;
};

}  // namespace zephranol
