// The historiograph: the citation network of a finished run as the drawing
// shows it, before any layout. Pure: from the run's results and the papers
// chosen (draw_selection.h) to the papers drawn, their years, the arcs with
// their values and the texts shown on hover, and the caption.
//
// The papers keep the network's numbers, which run in time order; where a
// label carries a year (HistCite writes "AUTHOR A, 1998, J DOC, V54, P1"),
// the papers of one year share a row, and the years stand in a column at the
// side. Revised arcs name their intermediate paper.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/label_text.h"
#include "program/draw_selection.h"
#include "program/run_results.h"

namespace zephranol {

struct DrawnPaper {
  long number;
  std::optional<int> year;
  // UTF-8, shown on hover: "3: AUTHOR C, 2000, ...". The labels are read as
  // --export reads them (label_text.h): as UTF-8 when all are valid UTF-8,
  // else as Windows-1252, the code page HistCite writes.
  std::string title;
  std::string label;   // the label alone, UTF-8, for the table of papers
  long citations = 0;  // within the whole network
};

struct DrawnArc {
  long citing;
  long cited;
  bool revised;
  long via;           // the intermediate paper of a revised arc
  std::string title;  // UTF-8, shown on hover: "3 → 1: 438.90242476"
  std::string value;  // the value text as the run wrote it
  std::optional<double> amount;  // the value, when the text is a number
  std::size_t position;          // in the network's arcs, from 1
};

struct Historiograph {
  std::vector<DrawnPaper> papers;  // in the network's order
  std::vector<DrawnArc> arcs;      // in the network's order
  std::vector<int> years;          // the years the drawn papers carry, ascending
  std::string caption;             // what is drawn: selectionCaption
  std::string run;                 // the run: "diffusion (D), 396 papers, 994 arcs"
};

// direction: the run's direction in words, where known.
Historiograph planHistoriograph(const RunResults& results, const DrawChoice& choice = {},
                                const std::optional<std::string>& direction = std::nullopt);

// The ids the drawing gives its groups, through which the hover texts are put
// in and a reader of the SVG finds every paper and arc: "paper<number>",
// "arc<position in the network, from 1>", "year<year>". The groups' classes
// are "node paper", "edge arc" or "edge arc revised", and "node year".
std::string paperId(long number);
std::string arcId(std::size_t position);
std::string yearId(int year);

}  // namespace zephranol
