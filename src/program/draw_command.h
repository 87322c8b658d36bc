// zephranol --draw: the historiograph of the finished run in the working
// folder, written to historiograph.svg. Reads the run's files and changes
// none of them.
#pragma once

#include <ostream>

#include "core/file_system.h"

namespace zephranol {

inline constexpr char kHistoriographFile[] = "historiograph.svg";

// Writes historiograph.svg and one line to out saying what it holds; status
// 0. A folder without a finished run, a network Graphviz cannot lay out or a
// file that cannot be written: one line to err, "zephranol: " and what is
// wrong, status 1, and no historiograph.svg is left half written.
// (The command line refuses --draw in a build without the drawing; there
// it would say so here.)
int drawHistoriograph(FileSystem& files, std::ostream& out, std::ostream& err);

}  // namespace zephranol
