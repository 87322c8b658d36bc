// Building the line table from the network file.
#include "network/line_table.h"

#include "context/run_context.h"
#include "network/list_section.h"
#include "network/network_names.h"
#include "network/phase_fields.h"
#include "network/section_header.h"
#include "tables/structure_tables.h"

namespace zephranol {

namespace {
constexpr const char* kLineFieldName = "line";
constexpr const char* kCharacterType = "c";
}  // namespace

void rebuildLineTable(RunContext& ctx) {
  using namespace network;
  TableSlots& tables = ctx.tables;
  tables.selectSlot(kLineSlot);

  tables.eraseFile(kStructureFile);
  tables.createStructureTable(kStructureTable);
  if (ctx.errors.endRequested()) return;
  tables.appendBlank();
  assignField(ctx, kFieldNameField, std::string(kLineFieldName));
  assignField(ctx, kFieldTypeField, std::string(kCharacterType));
  assignField(ctx, kFieldLenField, NumValue::int32(kLineLength));
  if (ctx.errors.endRequested()) return;

  tables.eraseFile(kLineFile);
  tables.createTableFromStructure(kLineTable, kStructureTable);
  if (ctx.errors.endRequested()) return;
  // HISTCITE.NET, as a system whose names ignore capitals may spell it, is
  // read too.
  tables.appendTextLines(kNetworkFile, NameMatch::AnyCapitals);
  if (ctx.errors.endRequested()) return;

  tables.locate([&ctx] { return holdsSectionHeader(kArcsHeader, readText(ctx, kLineField)); });
  if (ctx.errors.endRequested()) return;
  // "*Arcslist" holds "*Arcs": its lines would be read as arcs of two nodes.
  if (tables.found() &&
      stopAtListSection(ctx, readText(ctx, kLineField), tables.recordNumber())) {
    return;
  }
  tables.skip(1);
}

}  // namespace zephranol
