// The pairwise divergence phase: temp.dbf and iij.dbf from the matrices.
#pragma once

namespace zephranol {

struct RunContext;

// Writes temp.dbf and iij.dbf; leaves iij.dbf open past its last record.
void buildDivergenceTable(RunContext& ctx);

}  // namespace zephranol
