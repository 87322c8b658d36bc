// `zephranol --export`: the citation arcs of the finished run in the
// working folder written as data, citations.csv and citations.graphml,
// next to the run's files. Nothing is computed again and no file of the run
// is changed; a folder without a finished run is named in one plain line on
// the error stream.
#pragma once

#include <ostream>

#include "core/file_system.h"

namespace zephranol {

inline constexpr const char* kCitationsCsv = "citations.csv";
inline constexpr const char* kCitationsGraphml = "citations.graphml";

// Returns the exit status: 0 with both files written, 1 otherwise.
int exportResults(FileSystem& files, std::ostream& out, std::ostream& err);

}  // namespace zephranol
