// The arc weighting phase: histcite.net with a value on every arc, as hist2.txt.
#pragma once

namespace zephranol {

struct RunContext;

void weightNetworkArcs(RunContext& ctx);

}  // namespace zephranol
