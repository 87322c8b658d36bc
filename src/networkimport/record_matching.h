// The records of a bibliographic export made a citation graph, as HistCite
// made its own: the papers are the records, and a paper A links to a paper
// B when one of A's cited references is B.
//
// - Records: one kept for each UT or EID (the first read: batches of an
//   export may overlap); a record without a year is left out, as neither
//   citing nor cited. The papers keep the order of the records, file after
//   file; network_shape.h numbers them by year, then that order.
// - Labels, as HistCite wrote them: the first author as a cited reference
//   writes it (surname and initials in capitals, without the comma and the
//   periods), the year, the source (J9, or Scopus's abbreviated source
//   title), "V" and the volume, "P" and the first page, between ", ", each
//   part left out when the record has none:
//   "THOMPSON E, 2001, J CONSCIOUSNESS STUD, V8, P1".
// - Links: a reference and a record that both carry a DOI are the same
//   paper when one of the reference's DOIs is the record's; where either
//   has none, when the first author's surname and first initial, the year,
//   the volume and the first page are all the same (cited_reference.h says
//   how each is compared). A record never cites itself; several references
//   to the same record give one link.
#pragma once

#include <cstddef>
#include <vector>

#include "networkimport/citation_graph.h"
#include "networkimport/export_record.h"

namespace zephranol {

struct ExportCounts {
  std::size_t records = 0;      // read from the files
  std::size_t duplicates = 0;   // dropped, their UT or EID read before
  std::size_t withoutYear = 0;  // left out
  std::size_t byDoi = 0;        // references matched by DOI
  std::size_t byKey = 0;        // by author, year, volume and page
  std::size_t selfCitations = 0;  // references to the citing record itself
};

struct ExportNetwork {
  CitationGraph graph;
  ExportCounts counts;
};

// The label of a record, as histcite.net writes it.
std::string recordLabel(const ExportRecord& record);

// `records` in the order they were read; `source` says how their cited
// references are written.
ExportNetwork matchRecords(std::vector<ExportRecord> records, ExportSource source);

}  // namespace zephranol
