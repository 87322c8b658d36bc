// The direction a finished run was answered with, found again from its
// files: the values on the arcs of hist2.txt come from post.dbf for
// diffusion (D) and from ante.dbf for codification (C or CD), and the two
// tables differ wherever the divergence of two matrices is not symmetric.
// The run writes its answer nowhere else.
#pragma once

#include <optional>
#include <string>

#include "core/file_system.h"
#include "program/run_results.h"

namespace zephranol {

enum class RunDirection { Diffusion, Codification };

// The direction, read from the first arcs whose two tables' cells differ;
// nothing when the tables are missing or unreadable, or agree on every arc
// tried (a symmetric divergence, where either answer gives the same values).
std::optional<RunDirection> runDirection(FileSystem& files, const RunResults& results);

// "diffusion (D)" or "codification (C)".
std::string directionText(RunDirection direction);

}  // namespace zephranol
