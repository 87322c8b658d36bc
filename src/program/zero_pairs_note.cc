// The standard error line about pairs stored as 0.
#include "program/zero_pairs_note.h"

namespace zephranol {

// Returns the line only when the answer is Default and the count is not 0; in other cases the
// string is empty. A count of 1 gives "1 pair", 2 gives "2 pairs".
std::string zeroPairsNote(const RunFigures& figures, DialogAnswer onError) {
  if (onError != DialogAnswer::Default || figures.pairsStoredAsZero == 0) return {};
  const long long n = figures.pairsStoredAsZero;
  return "zephranol: " + std::to_string(n) + (n == 1 ? " pair" : " pairs") +
         " of matrices stored as 0 in iij.dbf (\"Data width error\" answered with Default): "
         "a zero cell where the other matrix has a count makes the divergence infinite; add "
         "one to every value of every matrix (zephranol --csv --add-one FILE.csv...) and run "
         "again\n";
}

}  // namespace zephranol
