// The transition phase (not yet built: does nothing).
#include "network/transition_table.h"

namespace zephranol {

void buildTransitionTable(RunContext&) {}
void reviseTransitions(RunContext&) {}

}  // namespace zephranol
