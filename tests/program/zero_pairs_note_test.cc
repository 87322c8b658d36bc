// The standard error line after --on-error default stored pairs as 0.
#include "program/zero_pairs_note.h"

#include <gtest/gtest.h>

namespace zephranol {
namespace {

TEST(ZeroPairsNote, OnlyWhenDefaultWasGivenAndPairsWereStoredAsZero) {
  const struct {
    long long pairs;
    DialogAnswer onError;
    const char* starts;  // "" for no line
  } cases[] = {
      {9900, DialogAnswer::Default,
       "zephranol: 9900 pairs of matrices stored as 0 in iij.dbf (\"Data width error\" answered "
       "with Default): "},
      {1, DialogAnswer::Default, "zephranol: 1 pair of matrices stored as 0 in iij.dbf"},
      {0, DialogAnswer::Default, ""},
      {6, DialogAnswer::Ask, ""},   // the user answered every dialog
      {6, DialogAnswer::Quit, ""},  // a run ended at the first
  };
  for (const auto& c : cases) {
    RunFigures figures;
    figures.pairsStoredAsZero = c.pairs;
    const std::string line = zeroPairsNote(figures, c.onError);
    if (std::string(c.starts).empty()) {
      EXPECT_EQ(line, "") << c.pairs;
      continue;
    }
    EXPECT_TRUE(line.starts_with(c.starts)) << line;
    EXPECT_NE(line.find("zephranol --csv --add-one"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  }
}

}  // namespace
}  // namespace zephranol
