// Reading cited references and making their keys.
#include "networkimport/cited_reference.h"

#include <algorithm>
#include <utility>

#include "networkimport/input_text.h"

namespace zephranol {

namespace {

// Takes one cited reference apart into author, year, volume, page and DOIs, and turns such parts
// into the strings that matching compares. Both readers collect the DOIs first, then split the
// text with fieldsOf and hand the leading field to authorNameOf. Both send their DOIs through
// doiKey, so spellings that differ in case or prefix end up equal, while authorYearKey is a
// separate step on finished parts. The helpers pass views into the caller's text and keep no state
// between calls; values are copied into strings when stored in the result.
constexpr std::string_view kFieldGap = ", ";
// Without a period, a longer run of capitals is taken as part of the name: "Smith ABC" has
// initials, "Smith ABCD" is all surname.
constexpr std::size_t kMostBareInitials = 3;
constexpr int kEarliestYear = 1000;
constexpr int kLatestYear = 2999;

// Plain comparisons instead of <cctype>, whose functions depend on the locale and are undefined
// for the negative char values UTF-8 bytes can have.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Letters and digits in capitals, other ASCII dropped; bytes of other
// scripts kept as they are.
std::string keyText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // "O'Brien" becomes "OBRIEN". The cast is needed because char may be signed, and then no byte
    // would compare as 0x80 or more.
    if (isLetter(c) || isDigit(c) || static_cast<unsigned char>(c) >= 0x80) out += upper(c);
  }
  return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameWord(text.substr(0, prefix.size()), prefix);
}

std::size_t findNoCase(std::string_view text, std::string_view word, std::size_t from = 0) {
  // Adding on the left avoids the unsigned wrap that text.size() - word.size() would give for a
  // word longer than the text.
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    if (sameWord(text.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

// Splits only at a comma followed by a space, so "11,3" stays one field. The result holds at least
// one field, an empty one for empty text, which is why the readers may use element 0 unchecked.
std::vector<std::string_view> fieldsOf(std::string_view text) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t gap = text.find(kFieldGap);
    fields.push_back(trimBlanks(text.substr(0, gap)));
    if (gap == std::string_view::npos) break;
    text.remove_prefix(gap + kFieldGap.size());
  }
  return fields;
}

std::optional<int> fourDigitYear(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  int year = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  // Four digits alone are not enough: "0999" gives 999 and is refused.
  if (year < kEarliestYear || year > kLatestYear) return std::nullopt;
  return year;
}

// Initials as written after a surname: "E", "FJ", "F.J.", "J.-P.".
bool looksLikeInitials(std::string_view word, bool bare) {
  if (word.empty()) return false;
  bool period = false;
  std::size_t letters = 0;
  for (char c : word) {
    if (c == '.') {
      period = true;
    } else if (isUpper(c)) {
      ++letters;
    } else if (c != '-') {
      return false;
    }
  }
  // With `bare` false a period is required: "FJ" passes only when `bare` is true, "F.J." passes
  // either way, and a lone "-" fails for want of a letter.
  return letters > 0 && (period || (bare && letters <= kMostBareInitials));
}

std::string initialsOf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '.' && c != ' ' && c != '-') out += c;
  }
  return out;
}

// The DOIs after Web of Science's "DOI ": one, or a bracketed list.
std::vector<std::string> wosDois(std::string_view text) {
  text = trimBlanks(text);
  while (startsWithNoCase(text, "DOI ")) text = trimBlanks(text.substr(4));
  std::vector<std::string> dois;
  if (!text.empty() && text.front() == '[') {
    text.remove_prefix(1);
    // If the closing bracket is missing, find gives npos and the rest of the text is taken as the
    // list.
    text = text.substr(0, text.find(']'));
    std::size_t at = 0;
    while (at <= text.size()) {
      // Capping at the size lets the last entry, which has no comma after it, go through the same
      // step. In "10.1/a, 10.1/b" (14 characters) the cuts fall at 6 and 14, and `at` becomes 15,
      // which ends the loop.
      const std::size_t comma = std::min(text.find(',', at), text.size());
      if (std::string key = doiKey(text.substr(at, comma - at)); !key.empty()) {
        dois.push_back(std::move(key));
      }
      at = comma + 1;
    }
  } else if (std::string key = doiKey(text); !key.empty()) {
    dois.push_back(std::move(key));
  }
  return dois;
}

// A field "V8" or "P1": the letter, then one word.
std::optional<std::string_view> taggedField(std::string_view field, char tag) {
  // The ban on spaces keeps a source of several words, such as "VISION RES", from passing as a
  // volume.
  if (field.size() < 2 || field.front() != tag || field.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  return field.substr(1);
}

// "V8", "PA12": a field that holds a digit after its tag, which a source
// ("PHYSICA") does not.
bool volumeOrPage(std::string_view field) {
  const auto tagged = taggedField(field, 'V') ? taggedField(field, 'V') : taggedField(field, 'P');
  return tagged && tagged->find_first_of("0123456789") != std::string_view::npos;
}

// A volume as Scopus writes one: digits, a letter after them at most, an
// issue in parentheses after a space.
std::optional<std::string_view> scopusVolume(std::string_view field) {
  std::string_view word = field.substr(0, field.find(' '));
  // What follows the first space must be an issue: "5 (10)" gives "5", while "10 Years" is
  // refused.
  if (word.size() < field.size() && !field.substr(word.size() + 1).starts_with('(')) {
    return std::nullopt;
  }
  while (!word.empty() && word.back() == '.') word.remove_suffix(1);
  if (word.empty() || !isDigit(word.front())) return std::nullopt;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // A letter is accepted only in last place, so "12B" is a volume and "3rd" is not.
    if (!isDigit(word[i]) && !(i + 1 == word.size() && isLetter(word[i]))) return std::nullopt;
  }
  return word;
}

// The first page after "pp. " or "p. ".
std::optional<std::string_view> scopusPage(std::string_view field) {
  for (std::string_view mark : {"pp.", "p."}) {
    if (!field.starts_with(mark)) continue;
    std::string_view page = trimBlanks(field.substr(mark.size()));
    // Cuts a range to its first page: "418-425." becomes "418".
    page = page.substr(0, page.find_first_of("-, ;"));
    while (!page.empty() && page.back() == '.') page.remove_suffix(1);
    if (!page.empty()) return page;
  }
  return std::nullopt;
}

// The first "(YYYY)": where it starts and ends.
std::optional<std::pair<std::size_t, int>> scopusYear(std::string_view text) {
  for (std::size_t at = text.find('('); at != std::string_view::npos; at = text.find('(', at + 1)) {
    // Four characters must stand between the parentheses, so the issue in "5 (10), (1982)" is
    // passed over and the search goes on from the next "(".
    if (at + 5 < text.size() && text[at + 5] == ')') {
      if (const auto year = fourDigitYear(text.substr(at + 1, 4))) return std::pair(at, *year);
    }
  }
  return std::nullopt;
}

// The first volume of the text and the first page after it.
void volumeAndPage(std::string_view text, CitedReference& ref) {
  bool pastVolume = false;
  for (std::string_view field : fieldsOf(text)) {
    // Once a volume is found, later numbers are not tried. "Research Policy, 11, 3, pp. 147-162"
    // gives volume 11, skips the issue 3 and ends with page 147. A page field ends the scan even
    // if no volume came before it; readScopusReference then drops that page.
    if (!pastVolume) {
      if (const auto v = scopusVolume(field)) {
        ref.volume = *v;
        pastVolume = true;
        continue;
      }
    }
    if (const auto p = scopusPage(field)) {
      ref.page = *p;
      return;
    }
  }
}

std::vector<std::string> scopusDois(std::string_view text) {
  std::vector<std::string> dois;
  for (std::string_view mark : {"doi.org/", "doi:", "doi "}) {
    for (std::size_t at = findNoCase(text, mark); at != std::string_view::npos;
         at = findNoCase(text, mark, at + 1)) {
      std::string_view rest = trimBlanks(text.substr(at + mark.size()));
      rest = rest.substr(0, rest.find_first_of(" ;,\t"));
      if (std::string key = doiKey(rest); !key.empty()) {
        bool seen = false;
        for (const std::string& doi : dois) seen = seen || doi == key;
        if (!seen) dois.push_back(std::move(key));
      }
    }
  }
  return dois;
}

}  // namespace

AuthorName authorNameOf(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text.front() == '[') return {std::string(text), ""};
  // A comma decides before spaces are looked at, so "van der Berg, J.-P." keeps its whole surname
  // and gets the initials "JP".
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    return {std::string(trimBlanks(text.substr(0, comma))),
            initialsOf(trimBlanks(text.substr(comma + 1)))};
  }
  const std::size_t space = text.rfind(' ');
  // Only the last word can be initials. In "Leonardo da Vinci" it has small letters, so the whole
  // text becomes the surname.
  if (space != std::string_view::npos && looksLikeInitials(text.substr(space + 1), true)) {
    return {std::string(trimBlanks(text.substr(0, space))), initialsOf(text.substr(space + 1))};
  }
  return {std::string(text), ""};
}

std::string doiKey(std::string_view text) {
  text = trimBlanks(text);
  bool prefix = true;
  while (prefix) {
    prefix = false;
    for (std::string_view p : {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/",
                               "http://dx.doi.org/", "doi:", "doi "}) {
      if (startsWithNoCase(text, p)) {
        text = trimBlanks(text.substr(p.size()));
        prefix = true;
      }
    }
  }
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  // An empty result means "no DOI", and the callers in this file test for it. The size test
  // refuses a bare "10.".
  if (!text.starts_with("10.") || text.size() < 4) return {};
  std::string key(text);
  for (char& c : key) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

std::optional<std::string> authorYearKey(const AuthorName& author, std::optional<int> year,
                                         std::string_view volume, std::string_view page) {
  const std::string surname = keyText(author.surname);
  const std::string v = keyText(volume);
  const std::string p = keyText(page);
  // Tested after keyText, so a part made only of punctuation counts as missing.
  if (surname.empty() || !year || v.empty() || p.empty()) return std::nullopt;
  const std::string initials = keyText(author.initials);
  std::string key = surname;
  key += '|';
  // The separators stay when the initial is absent: "THOMPSON|E|2001|8|1" becomes
  // "THOMPSON||2001|8|1". keyText drops "|", so a part cannot contain one and shift the others.
  if (!initials.empty()) key += initials.front();
  key += '|' + std::to_string(*year) + '|' + v + '|' + p;
  return key;
}

CitedReference readWosReference(std::string_view text) {
  CitedReference ref;
  // The DOI part has to go before the split, because a bracketed list contains ", " itself and
  // would break into fields.
  if (const std::size_t doi = text.find(", DOI "); doi != std::string_view::npos) {
    ref.dois = wosDois(text.substr(doi + 2));
    text = text.substr(0, doi);
  } else if (startsWithNoCase(trimBlanks(text), "DOI ")) {
    ref.dois = wosDois(text);
    return ref;
  }
  const std::vector<std::string_view> fields = fieldsOf(text);
  std::size_t at = 0;
  // `at` moves on only past a part that was recognised. If the reference opens with its year, the
  // author stays empty and the same field is read as the year next.
  if (!fourDigitYear(fields[0])) ref.author = authorNameOf(fields[at++]);
  if (at < fields.size()) {
    if ((ref.year = fourDigitYear(fields[at]))) ++at;
  }
  // The source, unless it is missing and a volume or page stands there.
  if (at < fields.size() && !volumeOrPage(fields[at])) ++at;
  // The first V field and the first P field win. Skipping the source beforehand matters here:
  // "PHYSICA" would otherwise be taken as page "HYSICA".
  for (; at < fields.size(); ++at) {
    if (const auto v = taggedField(fields[at], 'V'); v && ref.volume.empty()) {
      ref.volume = *v;
    } else if (const auto p = taggedField(fields[at], 'P'); p && ref.page.empty()) {
      ref.page = *p;
    }
  }
  return ref;
}

CitedReference readScopusReference(std::string_view text) {
  CitedReference ref;
  ref.dois = scopusDois(text);
  text = trimBlanks(text);
  const auto year = scopusYear(text);
  std::string_view before = year ? text.substr(0, year->first) : text;
  // The 6 is the length of "(2001)". With no year, everything counts as before it and `after` is
  // empty.
  std::string_view after = year ? text.substr(year->first + 6) : std::string_view();
  if (year) ref.year = year->second;

  // The first author: "Thompson, E., ..." or "Thompson E., ...".
  const std::vector<std::string_view> authors = fieldsOf(before);
  if (!authors[0].empty() && authors[0].front() != '(') {
    ref.author = authorNameOf(authors[0]);
    // In "Thompson, E., Varela, F.J." the split parts the surname from its initials, so they are
    // fetched from the next field. A period is required there, since a short word in capitals
    // could belong to a title.
    if (ref.author.initials.empty() && authors.size() > 1 && looksLikeInitials(authors[1], false)) {
      ref.author.initials = initialsOf(authors[1]);
    }
  }

  // Volume and page: after the year, or before it when the year comes
  // last (or nothing after it holds a volume).
  for (std::string_view rest : {after, before}) {
    volumeAndPage(rest, ref);
    if (!ref.volume.empty()) break;
    // A page found without a volume is dropped, so volume and page come from the same side of the
    // year. With "(1982)" last, `after` yields nothing and `before` supplies both.
    ref.page.clear();
  }
  return ref;
}

}  // namespace zephranol
