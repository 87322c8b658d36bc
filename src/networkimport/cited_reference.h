// A cited reference of a bibliographic export, read for matching it to the
// records of the same export, and the two keys a match goes by.
//
// Web of Science writes a cited reference as fields between ", ":
//   Thompson E, 2001, J CONSCIOUSNESS STUD, V8, P1, DOI 10.1234/abc
// the first author (surname, a space, the initials), the year, the
// source, the volume after "V", the first page after "P" (taken as written
// after it: "PA12" is page A12, "Pe123" page e123), and last the DOI after
// "DOI ": once, twice ("DOI DOI 10..."), or several in brackets
// ("DOI [10.1/a, 10.1/b]"). Any part but the author may be missing.
//
// Scopus writes one of:
//   Thompson, E., Varela, F.J., Radical embodiment (2001) Trends in
//     Cognitive Sciences, 5 (10), pp. 418-425.
//   Thompson E., Varela F.J., Radical embodiment (2001) Trends ...
//   Varela, F.J., Thompson, E., Rosch, E., (1991) The Embodied Mind, ...
//   Dosi G., Technological paradigms, Research Policy, 11, 3,
//     pp. 147-162, (1982)
// the authors first ("Surname, I." or "Surname I."), the year in
// parentheses (before the source, or last); the volume is the first field
// of digits (a letter may follow) after the year, or before it when none
// comes after (the year last), its issue in parentheses after it; the
// first page follows "pp. " or "p. " after the volume; a DOI follows
// "DOI: ", "doi:" or "https://doi.org/".
//
// The keys:
// - a DOI compared without case, without a "DOI "/"doi:"/"https://doi.org/"
//   prefix (however often written) and a final period; only a text
//   starting "10." is a DOI;
// - else the first author's surname and first initial, the year, the
//   volume and the first page together, letters compared without case and
//   without punctuation or spaces; no key unless all but the initial are
//   present (a record and a reference without initials may still match).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networkimport/export_record.h"

namespace zephranol {

struct CitedReference {
  AuthorName author;
  std::optional<int> year;
  std::string volume;
  std::string page;
  std::vector<std::string> dois;  // as doiKey gives them
};

CitedReference readWosReference(std::string_view text);
CitedReference readScopusReference(std::string_view text);

// An author as the exports write one: "Thompson, E" and "Thompson, E."
// (surname, comma, initials), "Thompson E" and "Thompson E." (initials
// last: a word with a period, or of one to three capitals), else all
// surname ("[Anonymous]", "Aristotle").
AuthorName authorNameOf(std::string_view text);

// The DOI as matching compares it, or empty when the text holds none.
std::string doiKey(std::string_view text);

// Surname, first initial, year, volume and page as matching compares
// them, or nothing when the surname, the year, the volume or the page is
// missing.
std::optional<std::string> authorYearKey(const AuthorName& author, std::optional<int> year,
                                         std::string_view volume, std::string_view page);

}  // namespace zephranol
