// The summary a run shows below its output when it ends in a terminal:
// what it used (matrices and cells), what it found (the network's nodes and
// arcs, the transitions and how many were revised, and how many of those
// are arcs of the network), the zero-cell dialogs answered, the files
// written and the time taken. It is for the eyes only: the program writes
// it to the terminal after giving the terminal back, never into piped
// output, standard error or a file, so that what a run writes stays as it
// was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context/run_figures.h"
#include "program/run_results.h"

namespace zephranol {

struct RunContext;

// The outputs of a run, in the order it writes them; the work files last.
inline constexpr const char* kRunOutputs[] = {
    "iij.dbf",    "post.dbf",     "ante.dbf",     "hist2.txt", "triangle.dbf",
    "citing.ntx", "arcvals1.txt", "arcvals2.txt", "temp.dbf",  "line.dbf"};

// The summary's lines, each ended by "\n" (the terminal is back in its own
// mode, which makes that a line break). `results` as readRunResults gave
// them, or nothing with `problem` saying why.
std::string runSummary(const RunFigures& figures, long zeroCellDialogs,
                       const std::optional<RunResults>& results, const std::string& problem,
                       const std::vector<std::string>& filesWritten);

// The summary of the run that just ended in `ctx`, its results read back
// from the working folder.
std::string summaryOfRun(RunContext& ctx);

}  // namespace zephranol
