// PhaseProgress: a long loop of a phase tells the console how far it has
// come, for the progress line shown while the screen is quiet; the line goes
// away when the loop's scope ends, however it ends.
#pragma once

#include <string>

#include "context/run_context.h"

namespace zephranol {

class PhaseProgress {
 public:
  PhaseProgress(RunContext& ctx, std::string phase, std::string unit, long long total)
      : console_(ctx.console) {
    console_.beginProgress(std::move(phase), std::move(unit), total);
  }
  ~PhaseProgress() { console_.endProgress(); }
  PhaseProgress(const PhaseProgress&) = delete;
  PhaseProgress& operator=(const PhaseProgress&) = delete;

  // Cheap enough for every pass of a loop.
  void set(long long done) { console_.setProgress(done); }

 private:
  Console& console_;
};

}  // namespace zephranol
