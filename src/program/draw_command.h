// zephranol --draw: the historiograph of the finished run in the working
// folder, written to historiograph.svg or the file named (SVG, PDF or PNG
// by its extension). Reads the run's files and changes none of them.
#pragma once

#include <ostream>
#include <string>

#include "core/file_system.h"
#include "program/draw_selection.h"

namespace zephranol {

inline constexpr char kHistoriographFile[] = "historiograph.svg";

struct DrawRequest {
  std::string file = kHistoriographFile;  // its extension gives the format
  DrawChoice choice;
};

// Writes the picture and one line to out saying what it holds; status 0. A
// folder without a finished run, a file name of another format, a picture
// Graphviz cannot render or a file that cannot be written: one line to err,
// "zephranol: " and what is wrong, status 1, and the file is left as it was
// (the picture is written under a temporary name and renamed when whole).
// (The command line refuses --draw in a build without the drawing; there
// it would say so here.)
int drawHistoriograph(FileSystem& files, const DrawRequest& request, std::ostream& out,
                      std::ostream& err);

}  // namespace zephranol
