// The line table line.dbf: the lines of the network file, one record each,
// in the single character field LINE, built through the structure table
// temp.dbf. Both network phases build it the same way.
#pragma once

namespace zephranol {

struct RunContext;

// Rebuilds temp.dbf with its one row, line.dbf from it, loads histcite.net
// into it and leaves the cursor on the record after the first line that
// contains "*Arcs" in any capitals (past the end when there is none). The
// line table stays open and current in slot 1. When that line opens a list
// section (*Arcslist) the run stops there with the error of list_section.h.
void rebuildLineTable(RunContext& ctx);

}  // namespace zephranol
