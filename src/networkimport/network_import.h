// `zephranol --network FILE...`: histcite.net, in the form a run reads, and
// papers.csv beside it, from the network files analysts have (Pajek
// networks, projects and partitions, GraphML, CSV edge lists with a list of
// papers). The inputs are read into one citation graph, directed, cleaned,
// selected and numbered (network_shape.h), and written whole
// (network_files.h, put in place whole by core/whole_file.h). One closing line on the output says
// what was read and done; a failure is one line on the error stream.
//
// REQUIRES: the working folder held (core/folder_lock.h), since a run
// reads the histcite.net this writes.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tables/table_format.h"

namespace zephranol {

// A run's tables hold one field per paper: iij.dbf cannot have more.
inline constexpr long kMostPapers = static_cast<long>(kMaxFieldCount);

struct NetworkOptions {
  std::vector<std::string> files;            // the inputs, any forms
  std::optional<std::string> yearsFile;      // --years FILE.clu
  std::optional<std::string> papersFile;     // --papers FILE.csv
  std::optional<std::string> keepFile;       // --keep FILE
  std::optional<long> top;                   // --top N
  std::optional<std::pair<int, int>> years;  // --years A-B
  bool asIs = false;                         // --as-is
  bool force = false;                        // --force
};

// Returns the exit status: 0 with both files written, 1 otherwise.
int importNetwork(const NetworkOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zephranol
