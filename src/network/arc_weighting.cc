// The arc weighting phase (not yet built: does nothing).
#include "network/arc_weighting.h"

namespace zephranol {

void weightNetworkArcs(RunContext&) {}

}  // namespace zephranol
