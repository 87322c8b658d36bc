// The results of a finished run, read back from the files it left in the
// working folder: the network's nodes with their labels, and its arcs with
// the value the run put on each and, for an arc whose transition the run
// revised, the intermediate node and the two legs.
//
// Which file says what:
//   hist2.txt     the network as the run wrote it: the vertex lines with
//                 their labels, unchanged, and every arc line with its value
//                 appended after the last space;
//   arcvals1.txt  every transition i -> j in the order i, j = 1 .. N, revised
//                 ones with a negated value and " p Dots c Red"; read to make
//                 sure that it and hist2.txt come from the same run;
//   arcvals2.txt  three lines per revised transition: i k first-leg,
//                 k j second-leg, i j -value.
// A run writes them in this order and closes each with the end mark 0x1A,
// so a file without its end mark belongs to a run that did not finish.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

struct ResultNode {
  long number;        // as the network numbers it
  std::string label;  // the vertex label, bytes as they are; empty without one
};

struct ResultArc {
  long citing;  // node numbers of the arc as the network gives it
  long cited;
  std::string value;  // the divergence value text the run put on the arc (as written)
  bool revised;       // whether the run revised this transition
  long via;           // the intermediate node of the revision (0 when not revised)
  std::string firstLeg, secondLeg;  // the two legs' value texts (empty when not revised)
};

struct RunResults {
  std::vector<ResultNode> nodes;  // ascending numbers
  std::vector<ResultArc> arcs;    // in the order of the network's arc lines
  long transitionNodes = 0;       // N: the run's transitions are the N x N pairs
  long revisedTransitions = 0;    // of those, how many the run revised
};

// The files readRunResults reads.
inline constexpr const char* kWeightedNetworkText = "hist2.txt";
inline constexpr const char* kTransitionsText = "arcvals1.txt";
inline constexpr const char* kRevisionsText = "arcvals2.txt";

// Reads the files of a finished run in the working folder through the
// FileSystem seam; computes nothing again and writes nothing. On failure
// nothing, with `problem` set to a plain message naming what is missing.
std::optional<RunResults> readRunResults(FileSystem& files, std::string& problem);

}  // namespace zephranol
