// The main routine: the whole run as the user meets it.
#pragma once

namespace zephranol {

struct RunContext;

// Reset, banner, pause, the four questions, the notice, pause, the five
// phases, final reset. Returns early once the end of the run is requested.
void ZEPHRANOL(RunContext& ctx);

}  // namespace zephranol
