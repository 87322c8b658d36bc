// Cited references as Web of Science and Scopus write them, read into the
// parts matching compares, and the two keys.
#include "networkimport/cited_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephranol {
namespace {

// Reads sample references in the two citation styles and compares the parts found with the
// expected ones, then checks the author splitter and the two keys on their own. Both readers fill
// the same kind of result, so one helper serves both tables of cases. A part the text lacks is
// expected as an empty string or list, or as no year at all. The key tests show which differences
// in spelling still count as the same reference and which parts a key cannot do without.
struct Expected {
  std::string surname;
  std::string initials;
  std::optional<int> year;
  std::string volume;
  std::string page;
  std::vector<std::string> dois;
};

// Uses EXPECT throughout, so one bad reference reports each wrong part and the remaining cases
// still run. The text is printed to tell which case failed.
void expectReference(const CitedReference& ref, const Expected& e, const std::string& text) {
  EXPECT_EQ(ref.author.surname, e.surname) << text;
  EXPECT_EQ(ref.author.initials, e.initials) << text;
  EXPECT_EQ(ref.year, e.year) << text;
  EXPECT_EQ(ref.volume, e.volume) << text;
  EXPECT_EQ(ref.page, e.page) << text;
  EXPECT_EQ(ref.dois, e.dois) << text;
}

// The parts are split at commas, and the letters V and P are taken off volume and page. What
// follows P keeps its case: PA12 gives "A12" and Pe0212345 gives "e0212345". Without a year, the
// part after the author is the source, as in the Harwood case. A repeated DOI word is skipped, and
// a bracketed list gives its DOIs in the order written, in small letters.
TEST(CitedReference, WebOfScienceForms) {
  const struct {
    std::string text;
    Expected expected;
  } cases[] = {
      {"Thompson E, 2001, J CONSCIOUSNESS STUD, V8, P1, DOI 10.1234/abc",
       {"Thompson", "E", 2001, "8", "1", {"10.1234/abc"}}},
      {"Thompson E, 2001, J CONSCIOUSNESS STUD, V8, P1, DOI DOI 10.1234/ABC",
       {"Thompson", "E", 2001, "8", "1", {"10.1234/abc"}}},
      {"Varela FJ, 1991, EMBODIED MIND, DOI [10.1/a, 10.1/B]",
       {"Varela", "FJ", 1991, "", "", {"10.1/a", "10.1/b"}}},
      {"Varela FJ, 1991, EMBODIED MIND, DOI [DOI 10.1/a, 10.1/b]",
       {"Varela", "FJ", 1991, "", "", {"10.1/a", "10.1/b"}}},
      {"Smith J, 2019, PHYS REV E, V99, PA12", {"Smith", "J", 2019, "99", "A12", {}}},
      {"Smith J, 2019, PLOS ONE, V14, Pe0212345", {"Smith", "J", 2019, "14", "e0212345", {}}},
      {"de Lorme Vance DJ, 1965, SCIENCE, V149, P510",
       {"de Lorme Vance", "DJ", 1965, "149", "510", {}}},
      // A one-word source starting with P or V is still the source.
      {"Kuhn TS, 1962, PHYSICA, V3, P7", {"Kuhn", "TS", 1962, "3", "7", {}}},
      // No source: the volume and page where it would stand.
      {"Kuhn TS, 1962, V3, P7", {"Kuhn", "TS", 1962, "3", "7", {}}},
      {"[Anonymous], 2001, NATURE, V410, P1", {"[Anonymous]", "", 2001, "410", "1", {}}},
      {"Harwood E, SCIENCE, V122, P108", {"Harwood", "E", std::nullopt, "122", "108", {}}},
      {"Aristotle, METAPHYSICS", {"Aristotle", "", std::nullopt, "", "", {}}},
  };
  for (const auto& c : cases) expectReference(readWosReference(c.text), c.expected, c.text);
}

// The first author alone is kept, with periods and hyphens dropped from the initials: "J.-P."
// gives "JP". The year in parentheses may stand in the middle or at the end. After a middle year,
// "5 (10), pp. 418-425" gives volume 5 and page 418, leaving out the issue and the last page. With
// the year last, the same parts are found before it. An article number is not taken as a page, so
// that page stays empty.
TEST(CitedReference, ScopusForms) {
  const struct {
    std::string text;
    Expected expected;
  } cases[] = {
      {"Thompson, E., Varela, F.J., Radical embodiment (2001) Trends in Cognitive Sciences, 5 "
       "(10), pp. 418-425.",
       {"Thompson", "E", 2001, "5", "418", {}}},
      {"Thompson E., Varela F.J., Radical embodiment: Neural dynamics (2001) Trends in Cognitive "
       "Sciences, 5 (10), pp. 418-425",
       {"Thompson", "E", 2001, "5", "418", {}}},
      {"Varela, F.J., Thompson, E., Rosch, E., (1991) The Embodied Mind, Cambridge, MA: MIT Press",
       {"Varela", "FJ", 1991, "", "", {}}},
      {"Dosi G., Technological paradigms, Research Policy, 11, 3, pp. 147-162, (1982)",
       {"Dosi", "G", 1982, "11", "147", {}}},
      {"Newman, M.E.J., The structure (2003) SIAM Review, 45, p. 167. Cited 100 times. DOI: "
       "10.1137/S003614450342480.",
       {"Newman", "MEJ", 2003, "45", "167", {"10.1137/s003614450342480"}}},
      {"Smith, J., Title (2019) PLoS ONE, 14 (2), art. no. e0212345. doi:10.1371/Journal.pone.1",
       {"Smith", "J", 2019, "14", "", {"10.1371/journal.pone.1"}}},
      {"Smith J., Title (2019) J. Inf., 12A, pp. e12-e20, https://doi.org/10.1/X",
       {"Smith", "J", 2019, "12A", "e12", {"10.1/x"}}},
      {"Van der Berg, J.-P., Title (2000) Scientometrics, 49 (1), pp. 5-9",
       {"Van der Berg", "JP", 2000, "49", "5", {}}},
      {"(2001) Anonymous report, 3, pp. 1-2", {"", "", 2001, "3", "1", {}}},
      // The year last, as Scopus writes lately, and something after it.
      {"Aria M., Cuccurullo C., bibliometrix: An R-tool for comprehensive science mapping "
       "analysis, Journal of Informetrics, 11, 4, pp. 959-975, (2017)",
       {"Aria", "M", 2017, "11", "959", {}}},
      {"Aria M., Title, J. Informetr., 11, 4, pp. 959-975, (2017), doi:10.1016/J.JOI.1",
       {"Aria", "M", 2017, "11", "959", {"10.1016/j.joi.1"}}},
      // A page with no volume after the year is not taken from before it.
      {"Kuhn T.S., The structure (1962) Chicago, pp. 1-10", {"Kuhn", "TS", 1962, "", "", {}}},
  };
  for (const auto& c : cases) expectReference(readScopusReference(c.text), c.expected, c.text);
}

// A comma settles where the surname ends. Without one, a last word such as "MEJ" or "J.-P." is
// taken as initials, but "BERG" in "VAN DER BERG" stays in the surname although it is all
// capitals. Surnames keep their case here; the author key evens that out later.
TEST(CitedReference, AuthorNames) {
  const struct {
    const char* text;
    const char* surname;
    const char* initials;
  } cases[] = {{"Thompson, E", "Thompson", "E"},      {"Thompson, E.", "Thompson", "E"},
               {"Thompson E", "Thompson", "E"},       {"Thompson E.", "Thompson", "E"},
               {"NEWMAN MEJ", "NEWMAN", "MEJ"},       {"Varela, F. J.", "Varela", "FJ"},
               {"Van der Berg J.-P.", "Van der Berg", "JP"}, {"VAN DER BERG", "VAN DER BERG", ""},
               {"[Anonymous]", "[Anonymous]", ""},    {"Aristotle", "Aristotle", ""}};
  for (const auto& c : cases) {
    const AuthorName name = authorNameOf(c.text);
    EXPECT_EQ(name.surname, c.surname) << c.text;
    EXPECT_EQ(name.initials, c.initials) << c.text;
  }
}

// Prefixes, a web address, outer blanks and a final period are removed and the rest is put in
// small letters, so differently written forms of one DOI compare equal. Text that is no DOI gives
// an empty key, and so does "10." with nothing after it.
TEST(CitedReference, DoiKeys) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {{"10.1234/ABC", "10.1234/abc"},       {"DOI 10.1234/abc", "10.1234/abc"},
               {"DOI DOI 10.1234/abc", "10.1234/abc"}, {"doi:10.1/x.", "10.1/x"},
               {"https://doi.org/10.1/X", "10.1/x"},  {" 10.1/x ", "10.1/x"},
               {"", ""},                              {"ISBN 978-0", ""},
               {"10.", ""}};
  for (const auto& c : cases) EXPECT_EQ(doiKey(c.text), c.key) << c.text;
}

TEST(CitedReference, AuthorYearVolumePageKeys) {
  // Without case, punctuation or spaces; only the first initial.
  EXPECT_EQ(authorYearKey({"de Lorme-Vance", "DJ"}, 1965, "149", "510"),
            authorYearKey({"DELORME VANCE", "D"}, 1965, "149", "510"));
  // Page letters are compared without case too, so "A12" and "a12" give one key.
  EXPECT_EQ(authorYearKey({"Smith", "J"}, 2019, "99", "A12"),
            authorYearKey({"SMITH", "J"}, 2019, "99", "a12"));
  // A different first initial is enough to keep two references apart when the surname, year,
  // volume and page agree.
  EXPECT_NE(authorYearKey({"Smith", "J"}, 2019, "99", "12"),
            authorYearKey({"Smith", "K"}, 2019, "99", "12"));
  // The year must match exactly; 2018 and 2019 are not treated as near enough.
  EXPECT_NE(authorYearKey({"Smith", "J"}, 2019, "99", "12"),
            authorYearKey({"Smith", "J"}, 2018, "99", "12"));
  // Every part but the initials must be there.
  EXPECT_FALSE(authorYearKey({"Smith", "J"}, 2019, "", "12"));
  // A missing part gives no key at all rather than a shorter one, since two references that both
  // lack a page could otherwise match on the parts left.
  EXPECT_FALSE(authorYearKey({"Smith", "J"}, 2019, "99", ""));
  EXPECT_FALSE(authorYearKey({"Smith", "J"}, std::nullopt, "99", "12"));
  EXPECT_FALSE(authorYearKey({"", ""}, 2019, "99", "12"));
  // Names such as "Aristotle" come out of the author splitter without initials, so a key must
  // still be possible for them.
  EXPECT_TRUE(authorYearKey({"Aristotle", ""}, 1990, "1", "2"));
}

}  // namespace
}  // namespace zephranol
