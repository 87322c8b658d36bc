// The outputs of --network written whole or not at all: each under a
// temporary name in its own folder, then renamed into place, so that a run
// started meanwhile, or a failure half way, never meets half a histcite.net.
#pragma once

#include <string>
#include <vector>

namespace zephranol {

struct OutputFile {
  std::string name;
  std::string bytes;
};

// Writes every file under a temporary name, then renames them all into
// place; on a failure removes what it wrote, leaves the files that were
// there before as they were (unless a rename had already replaced one) and
// returns the message ("histcite.net cannot be written: No space left on
// device"); an empty string when all went well.
std::string writeOutputFiles(const std::vector<OutputFile>& files);

}  // namespace zephranol
