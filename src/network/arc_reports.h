// The report phase: arcvals1.txt and arcvals2.txt.
#pragma once

namespace zephranol {

struct RunContext;

void writeArcReports(RunContext& ctx);

}  // namespace zephranol
