// The triangle phase (not yet built: does nothing).
#include "divergence/triangle_tables.h"

namespace zephranol {

void buildTriangleTables(RunContext&) {}

}  // namespace zephranol
