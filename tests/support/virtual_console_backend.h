// A console without a terminal, for tests and benchmarks: keys come from a
// script of input bytes, the byte stream and standard error are recorded,
// and the screen is the grid itself.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console_backend.h"

namespace zephranol {

class VirtualConsoleBackend final : public ConsoleBackend {
 public:
  VirtualConsoleBackend(int rows, int cols, bool streamOutput = false)
      : rows_(rows), cols_(cols), stream_(streamOutput) {}

  // Bytes that the keyboard will deliver, after those already queued, as
  // one burst: a wait sees a pause (a timeout) between two bursts, and the
  // end of input once all are used up.
  void type(std::string_view bytes) { input_.emplace_back(bytes); }
  // The keys come from a pipe (they wait for room in the type-ahead) rather
  // than a keyboard.
  void setPiped(bool piped) { piped_ = piped; }
  void setStart(int row, int col) {
    startRow_ = row;
    startCol_ = col;
  }

  const std::string& stream() const { return stream_bytes_; }
  const std::string& errorText() const { return error_; }
  int presents() const { return presents_; }
  bool mouseReporting() const { return mouse_; }
  bool restored() const { return restored_; }

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  int startRow() const override { return startRow_; }
  int startCol() const override { return startCol_; }
  bool streamOutput() const override { return stream_; }
  bool utf8Keys() const override { return false; }

  void writeStream(std::string_view bytes) override { stream_bytes_ += bytes; }
  // Called with the screen each time it is brought up to date.
  std::function<void(const ScreenGrid&)> onPresent;

  void present(ScreenGrid& grid) override {
    ++presents_;
    if (onPresent) onPresent(grid);
    grid.takeChanges();
  }
  // Called with the screen as it stands when text goes to standard error.
  std::function<void(const ScreenGrid&)> onError;

  void writeError(std::string_view text, ScreenGrid& grid) override {
    if (onError) onError(grid);
    error_ += text;
  }
  InputStatus readInput(std::string& out, int, std::size_t maxBytes) override {
    if (input_.empty()) return InputStatus::EndOfInput;
    if (pauseNext_ || maxBytes == 0) {
      pauseNext_ = false;
      return InputStatus::Timeout;
    }
    std::string& burst = input_.front();
    const std::size_t taken = std::min(burst.size(), maxBytes);
    out += burst.substr(0, taken);
    burst.erase(0, taken);
    if (burst.empty()) {
      input_.pop_front();
      pauseNext_ = true;
    }
    return InputStatus::Data;
  }
  bool keysWaitForRoom() const override { return piped_; }
  void setMouseReporting(bool on) override { mouse_ = on; }
  void restore() override { restored_ = true; }

  // Ctrl+Z suspends (a terminal's keyboard) rather than being a key.
  void setJobControl(bool on) { jobControl_ = on; }
  bool jobControl() const override { return jobControl_; }
  // Called with the screen shown while stopped and the one drawn after.
  std::function<void(const ScreenGrid& view, const ScreenGrid& grid)> onSuspend;
  void suspend(ScreenGrid& view, ScreenGrid& grid) override {
    if (onSuspend) onSuspend(view, grid);
    grid.takeChanges();
  }
  // The rows a signal that ends the program would leave; empty: the screen
  // as shown.
  const std::vector<std::string>& stopView() const { return stopView_; }
  void setStopView(const ScreenGrid* view) override {
    stopView_.clear();
    for (int r = 0; view != nullptr && r < view->rows(); ++r) {
      stopView_.emplace_back(view->rowText(r));
    }
  }

 private:
  int rows_;
  int cols_;
  bool stream_;
  int startRow_ = 0;
  int startCol_ = 0;
  std::deque<std::string> input_;
  bool pauseNext_ = false;
  bool piped_ = false;
  std::string stream_bytes_;
  std::string error_;
  int presents_ = 0;
  bool mouse_ = false;
  bool restored_ = false;
  bool jobControl_ = false;
  std::vector<std::string> stopView_;
};

}  // namespace zephranol
