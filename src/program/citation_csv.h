// citations.csv: one row per arc of the network, as RFC 4180 has it (CR LF
// after every row, a field holding a comma, a double quote or a line break
// put in double quotes with its quotes doubled), UTF-8 without a byte-order
// mark. Columns:
//   citing, cited              the node numbers of the arc
//   citing_label, cited_label  their labels
//   value                      the value the run put on the arc, as written
//   revised                    true or false
//   via, first_leg, second_leg the intermediate node and the values of the
//                              two legs of a revised arc; empty otherwise
//   citing_year, cited_year    the years the two labels carry (labelYear of
//                              console/label_text.h); empty where a label has none
#pragma once

#include <string>

#include "console/label_text.h"
#include "core/csv_field.h"
#include "program/run_results.h"

namespace zephranol {

std::string citationsCsv(const RunResults& results, LabelBytes labels);

// A text cell (a label, a value changed by hand): as csvField, but a text
// a spreadsheet would run as a formula (starting with =, +, -, @, a tab or
// CR) is quoted with a single quote put before it inside the double
// quotes, as the guidance on CSV injection has it: "'=1+2".
std::string csvTextField(std::string_view text);

}  // namespace zephranol
