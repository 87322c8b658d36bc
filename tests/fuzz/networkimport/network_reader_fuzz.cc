// Fuzz target: the readers of --network on any bytes (networks, and the
// records of Web of Science's and Scopus's exports, matched into a graph). The form is found
// from the content as the command finds it; each reader must give a graph
// whose links name its own papers, or refuse with NetworkInputError, and
// the shaping and writing of any graph read must end without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "networkimport/csv_reader.h"
#include "networkimport/graphml_reader.h"
#include "networkimport/input_form.h"
#include "networkimport/input_text.h"
#include "networkimport/network_files.h"
#include "networkimport/network_shape.h"
#include "networkimport/pajek_reader.h"
#include "networkimport/record_matching.h"
#include "networkimport/scopus_reader.h"
#include "networkimport/wos_reader.h"

namespace {

using namespace zephranol;

CitationGraph readAny(std::string_view bytes) {
  switch (inputFormOf(bytes)) {
    case InputForm::PajekNetwork:
      return readPajekNetwork(bytes, "fuzz.net").graph;
    case InputForm::PajekPartition:
      readYearPartition(bytes, "fuzz.clu");
      return {};
    case InputForm::Graphml:
      return readGraphml(bytes, "fuzz.graphml");
    case InputForm::CsvEdges:
      return readCsvEdges(bytes, "fuzz.csv", {});
    case InputForm::CsvPapers:
      return readCsvEdges("citing,cited\n", "fuzz.csv", readCsvPapers(bytes, "fuzz.csv"));
    case InputForm::WosPlainText:
      return matchRecords(readWosPlainText(bytes, "fuzz.txt"), ExportSource::WebOfScience).graph;
    case InputForm::WosTabDelimited:
      return matchRecords(readWosTabDelimited(bytes, "fuzz.txt"), ExportSource::WebOfScience)
          .graph;
    case InputForm::ScopusCsv:
      return matchRecords(readScopusCsv(bytes, "fuzz.csv"), ExportSource::Scopus).graph;
    case InputForm::Unknown:
      break;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = utf8FromUtf16(std::string(reinterpret_cast<const char*>(data), size));
  const std::string_view bytes(text);
  CitationGraph graph;
  try {
    graph = readAny(bytes);
  } catch (const NetworkInputError&) {
    return 0;
  }
  for (const Link& link : graph.links) {
    if (link.from >= graph.papers.size() || link.to >= graph.papers.size()) std::abort();
  }
  const ShapedNetwork shaped = shapeNetwork(graph, {false, 5, {}, {}});
  const std::string net = histciteNetBytes(graph, shaped);
  if (net.rfind("*Vertices ", 0) != 0) std::abort();
  papersCsvBytes(graph, shaped);
  return 0;
}
