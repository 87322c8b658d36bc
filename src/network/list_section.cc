// The error of a list section in the network file.
#include "network/list_section.h"

#include "context/run_context.h"
#include "network/network_names.h"
#include "network/section_header.h"
#include "tables/sdf_errors.h"

namespace zephranol {

// Callers pass the record number of the line table as `line`; the table is rebuilt with one record
// per file line, so the two counts agree.
RunError listSectionError(std::string_view header, long long line) {
  RunError e = makeError(sdf::kLabel, gen::kDataType, sdf::kListSection);
  // The dialog breaks its lines at each "; ".
  e.description = std::string(network::kNetworkFile) + " line " + std::to_string(line) +
                  " opens a list section, " + std::string(header) +
                  " (a node, then every node it links to); a run reads arcs only after *Arcs, "
                  "one arc \"citing cited\" a line; convert the network with: zephranol "
                  "--network FILE";
  return e;
}

// An empty header means an ordinary line and raises nothing. On true the callers return at once,
// and weightNetworkArcs, seeing the end requested, never reaches writeNetwork.
bool stopAtListSection(RunContext& ctx, std::string_view text, long long line) {
  const std::string_view header = listSectionHeader(text);
  if (header.empty()) return false;
  RunError e = listSectionError(header, line);
  ctx.errors.raiseError(e);
  return true;
}

}  // namespace zephranol
