// The input check of `--check`: a stand-in that finds nothing.
#include "run/input_check.h"

namespace zephranol {

int checkInputs(const CheckedAnswers&, std::ostream&) { return 0; }

}  // namespace zephranol
