// The lines of the two arc reports, built from the field values of one
// transition record. CITING and CITED keep all five characters of their
// fields; numbers appear in their own text form without leading blanks.
#pragma once

#include <string>

#include "core/value.h"

namespace zephranol {

// The fields of one transition record that the report lines use.
struct TransitionFields {
  std::string citing;  // CITING, as read (5 characters)
  std::string cited;   // CITED, as read
  NumValue value;      // VALUE
  NumValue firstLeg;   // VAL2
  NumValue secondLeg;  // VAL3
  NumValue via;        // REVISION
};

// Each appends its line to `line`.
// arcvals1.txt: a transition kept as it is, in green.
void appendDirectArcLine(std::string& line, const TransitionFields& t);
// arcvals1.txt: a revised transition, red and dotted, its value negated.
void appendRevisedArcLine(std::string& line, const TransitionFields& t);
// arcvals2.txt: the two legs that replace a revised transition, then the
// transition itself with its value negated.
void appendFirstLegLine(std::string& line, const TransitionFields& t);
void appendSecondLegLine(std::string& line, const TransitionFields& t);
void appendReplacedArcLine(std::string& line, const TransitionFields& t);

}  // namespace zephranol
