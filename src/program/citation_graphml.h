// citations.graphml: the network as GraphML (the XML format that networkx,
// igraph, Gephi, Cytoscape and yEd read), UTF-8. Every attribute is
// declared by a <key> before the graph, as the GraphML schema requires:
//   node  label (string), number (int), year (int: the year the label
//         carries, as console/label_text.h's labelYear finds it; absent without one)
//   edge  value (double), revised (boolean, default false), via (int),
//         first_leg, second_leg (double)
// Node ids are the node numbers; an edge carries via and the legs only when
// it is revised, and a value only when its text is a number (a run writes
// asterisks for one that did not fit).
#pragma once

#include <string>
#include <string_view>

#include "console/label_text.h"
#include "program/run_results.h"

namespace zephranol {

std::string citationsGraphml(const RunResults& results, LabelBytes labels);

// Text made safe for XML character data and attribute values, whatever its
// bytes: what XML forbids (control characters, U+FFFE, U+FFFF, bytes that
// are not UTF-8) as U+FFFD, & < > " ' as entities, CR as a character
// reference so that parsers keep it.
std::string xmlEscaped(std::string_view text);

// Whether `text` is a plain decimal number: an optional minus, digits, an
// optional point and digits.
bool isPlainNumber(std::string_view text);

}  // namespace zephranol
