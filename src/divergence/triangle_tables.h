// The triangle phase: zero diagonal of iij.dbf, post.dbf and ante.dbf.
#pragma once

namespace zephranol {

struct RunContext;

void buildTriangleTables(RunContext& ctx);

}  // namespace zephranol
