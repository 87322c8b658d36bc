// Telling the forms of the inputs apart by their first lines and sections.
#include "networkimport/input_form.h"

#include "networkimport/csv_reader.h"
#include "networkimport/input_text.h"
#include "networkimport/scopus_reader.h"
#include "networkimport/wos_reader.h"

namespace zephranol {

namespace {

// "*Vertices" is not in the list because it does not settle the matter: a file with that section
// alone is taken for a partition. The whole word must match, in either case.
bool isSectionOfNetwork(std::string_view word) {
  for (std::string_view w : {"*network", "*arcs", "*edges", "*arcslist", "*edgeslist", "*matrix"}) {
    if (sameWord(word, w)) return true;
  }
  return false;
}

}  // namespace

// The exports are tested first, then the first line that is neither blank nor a % comment decides
// between GraphML, Pajek and the rest, and the CSV kinds come last.
InputForm inputFormOf(std::string_view bytes) {
  if (isWosPlainText(bytes)) return InputForm::WosPlainText;
  if (isWosTabDelimited(bytes)) return InputForm::WosTabDelimited;
  if (isScopusCsv(bytes)) return InputForm::ScopusCsv;
  LineWalk lines(bytes);
  bool pajek = false;
  while (const auto line = lines.next()) {
    const std::string_view text = trimBlanks(*line);
    if (text.empty() || text.front() == '%') continue;
    if (!pajek) {
      if (text.front() == '<') return InputForm::Graphml;
      // Neither markup nor a Pajek section, so the walk ends at this first telling line and the
      // CSV test below decides.
      if (text.front() != '*') break;
      pajek = true;
    }
    // A Pajek file: a network or project once a network's section shows,
    // else a partition or vector.
    if (text.front() == '*') {
      // Cuts off what follows the section's name: `*Arcs :1 "cites"` gives "*Arcs". Without a
      // blank the whole line is the word.
      const std::string_view word = text.substr(0, text.find_first_of(" \t"));
      if (isSectionOfNetwork(word)) return InputForm::PajekNetwork;
    }
  }
  // Reached only after every line was walked without a network's section, since one may follow
  // long after the first "*".
  if (pajek) return InputForm::PajekPartition;
  switch (csvKindOf(bytes)) {
    case CsvKind::Edges:
      return InputForm::CsvEdges;
    case CsvKind::Papers:
      return InputForm::CsvPapers;
    case CsvKind::NotCsv:
      break;
  }
  return InputForm::Unknown;
}

bool isExportForm(InputForm form) {
  return form == InputForm::WosPlainText || form == InputForm::WosTabDelimited ||
         form == InputForm::ScopusCsv;
}

// The names carry their article, because the messages put them straight into a sentence.
const char* inputFormName(InputForm form) {
  switch (form) {
    case InputForm::PajekNetwork:
      return "a Pajek network";
    case InputForm::PajekPartition:
      return "a Pajek partition";
    case InputForm::Graphml:
      return "GraphML";
    case InputForm::CsvEdges:
      return "a CSV edge list";
    case InputForm::CsvPapers:
      return "a CSV list of papers";
    case InputForm::WosPlainText:
      return "a Web of Science export (plain text)";
    case InputForm::WosTabDelimited:
      return "a Web of Science export (tab-delimited)";
    case InputForm::ScopusCsv:
      return "a Scopus export (CSV)";
    case InputForm::Unknown:
      break;
  }
  return "an unknown form";
}

}  // namespace zephranol
