// A network file whose links are written as a list section (`*Arcslist`,
// `*Edgeslist`): a run cannot take its lines as arcs, since each is a node
// followed by every node it links to. Where a run would read such a line as
// the arcs line or as an arc, it stops with an error that names the form and
// the converter that writes the network in the form a run reads.
#pragma once

#include <string>
#include <string_view>

#include "core/run_error.h"

namespace zephranol {

struct RunContext;

// The error for the list section `header` (as written) on line `line` of
// the network file: Quit only.
RunError listSectionError(std::string_view header, long long line);

// Raises that error when `text`, line `line` of the network file, opens a
// list section; whether it did (the run is then ending).
bool stopAtListSection(RunContext& ctx, std::string_view text, long long line);

}  // namespace zephranol
