// The pairwise divergence phase (not yet built: does nothing).
#include "divergence/divergence_table.h"

namespace zephranol {

void buildDivergenceTable(RunContext&) {}

}  // namespace zephranol
