// The report phase (not yet built: does nothing).
#include "network/arc_reports.h"

namespace zephranol {

void writeArcReports(RunContext&) {}

}  // namespace zephranol
