// The transition phase: triangle.dbf, its index citing.ntx, and the path revision.
#pragma once

namespace zephranol {

struct RunContext;

void buildTransitionTable(RunContext& ctx);
void reviseTransitions(RunContext& ctx);

}  // namespace zephranol
