// One record of a bibliographic export (Web of Science or Scopus), as its
// reader takes it: what the label, the matching of cited references and
// papers.csv need, nothing more. The readers (wos_reader.h,
// scopus_reader.h) fill it; record_matching.h turns the records into the
// citation graph.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zephranol {

// Which export a record comes from: it says how its cited references are
// written.
enum class ExportSource { WebOfScience, Scopus };

// An author's name split as both exports allow: "Thompson, E" (Web of
// Science's AU), "Thompson E." (Scopus's Authors) give surname "Thompson"
// and initials "E"; the initials without periods, spaces or hyphens.
struct AuthorName {
  std::string surname;
  std::string initials;
};

struct ExportRecord {
  std::string id;  // UT ("WOS:000...") or EID ("2-s2.0-..."); may be empty
  AuthorName firstAuthor;
  std::optional<int> year;
  std::string source;  // J9, or the abbreviated source title, as written
  std::string volume;
  std::string page;    // the first page
  std::string doi;     // as written
  std::string title;
  std::optional<long> timesCited;       // TC, Cited by
  std::vector<std::string> references;  // each cited reference as written
};

}  // namespace zephranol
