// What a run records of itself for the summary shown at its end. The run
// sequence fills it in once every phase has run, before the final reset
// releases the answers; a run that ended early leaves it unfinished.
#pragma once

#include <chrono>
#include <string>

namespace zephranol {

struct RunFigures {
  bool finished = false;  // every phase ran to its end
  // The answers as the run took them (the whole part of a number).
  long long matrices = 0;
  long long rows = 0;
  long long columns = 0;
  std::string direction;  // "C", "D" or "CD"
  // Pairs of matrices whose divergence did not fit iij.dbf (a "Data width
  // error", from a zero cell) and was given up with Default: what they hold
  // reads as 0.
  long long pairsStoredAsZero = 0;
  // From the last answer to the end of the last report.
  std::chrono::steady_clock::duration phasesTime{};
};

}  // namespace zephranol
