// The form of an input file of --network, found from its content, never
// from its name: a Pajek network or project, a Pajek partition or vector
// (years), GraphML, a CSV edge list, a CSV list of papers; or an export of
// bibliographic records: Web of Science's plain text or tab-delimited
// export, Scopus's CSV export.
#pragma once

#include <string_view>

namespace zephranol {

enum class InputForm {
  PajekNetwork,
  PajekPartition,
  Graphml,
  CsvEdges,
  CsvPapers,
  WosPlainText,
  WosTabDelimited,
  ScopusCsv,
  Unknown
};

// Whether the form is an export of records rather than a network.
bool isExportForm(InputForm form);

InputForm inputFormOf(std::string_view bytes);

// What the form is called in a message: "a Pajek network", "GraphML", ...
const char* inputFormName(InputForm form);

}  // namespace zephranol
