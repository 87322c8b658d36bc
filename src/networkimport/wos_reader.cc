// Reading Web of Science's plain-text and tab-delimited exports.
#include "networkimport/wos_reader.h"

#include <array>
#include <optional>

#include "networkimport/citation_graph.h"
#include "networkimport/cited_reference.h"
#include "networkimport/input_text.h"

namespace zephranol {

namespace {

// Three spaces, as Web of Science writes them; a line that starts with
// any blank is taken the same way, since an editor may have cut them.
constexpr char kContinuation = ' ';
constexpr std::string_view kListGap = "; ";
constexpr std::size_t kMostSourceBytes = 29;  // J9's length

// The tags a record takes.
enum class Tag { UT, AU, AF, CA, PY, J9, JI, SO, VL, BP, DI, TI, TC, CR, Other };
// Must keep the order of Tag, because tagOf turns a position here into the enumerator: "PY" is at
// 4, and Tag::PY is 4. A new tag goes at the same place in both, before Other, and the array size
// grows with it.
constexpr std::array<std::string_view, 14> kTagNames = {"UT", "AU", "AF", "CA", "PY", "J9", "JI",
                                                        "SO", "VL", "BP", "DI", "TI", "TC", "CR"};

Tag tagOf(std::string_view name) {
  for (std::size_t i = 0; i < kTagNames.size(); ++i) {
    if (name == kTagNames[i]) return static_cast<Tag>(i);
  }
  return Tag::Other;
}

// Tags whose values are one to a line (plain text) or between "; " (tab).
bool isList(Tag tag) { return tag == Tag::AU || tag == Tag::AF || tag == Tag::CA || tag == Tag::CR; }

// Digits count because of tags such as J9.
bool isTagByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isTagName(std::string_view text) {
  return text.size() == 2 && isTagByte(text[0]) && isTagByte(text[1]);
}

// The values of one record by tag.
struct TagValues {
  // One list for each named tag. Other has the value 14, one past the last slot, so callers must
  // rule it out before they call of().
  std::array<std::vector<std::string>, kTagNames.size()> values;

  std::vector<std::string>& of(Tag tag) { return values[static_cast<std::size_t>(tag)]; }
  std::string first(Tag tag) {
    const auto& v = of(tag);
    return v.empty() ? std::string() : v.front();
  }
  void clear() {
    for (auto& v : values) v.clear();
  }
};

std::string capitals(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// Uses up `tags`: the references are moved out and the rest is cleared, so that the next record
// starts empty and takes nothing over from this one.
ExportRecord recordOf(TagValues& tags) {
  ExportRecord record;
  record.id = tags.first(Tag::UT);
  // Only the first of these tags that has values is used, and of it only the first name.
  for (Tag authors : {Tag::AU, Tag::AF, Tag::CA}) {
    if (!tags.of(authors).empty()) {
      record.firstAuthor = authorNameOf(tags.of(authors).front());
      break;
    }
  }
  record.year = yearValue(tags.first(Tag::PY));
  for (Tag source : {Tag::J9, Tag::JI, Tag::SO}) {
    record.source = capitals(tags.first(source));
    if (!record.source.empty()) break;
  }
  // Cut here and not in the loop, so the limit holds whichever tag gave the source; a shorter one
  // stays whole.
  record.source = record.source.substr(0, kMostSourceBytes);
  record.volume = tags.first(Tag::VL);
  record.page = tags.first(Tag::BP);
  record.doi = tags.first(Tag::DI);
  record.title = tags.first(Tag::TI);
  if (const auto n = wholeNumber(trimBlanks(tags.first(Tag::TC)))) record.timesCited = *n;
  record.references = std::move(tags.of(Tag::CR));
  tags.clear();
  return record;
}

std::string at(const std::string& name, std::size_t line) {
  return name + ": line " + std::to_string(line) + ": ";
}

// Empty fields are kept, since a field is matched to its column by position: "A", tab, tab, "B"
// gives three fields, the middle one empty.
std::vector<std::string_view> tabFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

}  // namespace

// Blank lines may stand between the FN and VR lines; any other text there means it is not this
// export.
bool isWosPlainText(std::string_view bytes) {
  LineWalk lines(bytes);
  const auto first = lines.next();
  if (!first || !first->starts_with("FN ")) return false;
  while (const auto line = lines.next()) {
    if (line->starts_with("VR ") || *line == "VR") return true;
    if (!trimBlanks(*line).empty()) return false;
  }
  return false;
}

// Every field that is not empty must look like a tag, though it need not be one a record takes. At
// least three are required, PT included, so a lone "PT" and a tab is not enough.
bool isWosTabDelimited(std::string_view bytes) {
  LineWalk lines(bytes);
  const auto first = lines.next();
  if (!first || !first->starts_with("PT\t")) return false;
  std::size_t tags = 0;
  for (std::string_view field : tabFields(*first)) {
    field = trimBlanks(field);
    if (field.empty()) continue;
    if (!isTagName(field)) return false;
    ++tags;
  }
  return tags >= 3;
}

// Goes line by line with a small state: whether a record is open, and which tag's values a
// continuation line belongs to. Values gather in `tags` until ER, when recordOf makes the record
// and empties them.
std::vector<ExportRecord> readWosPlainText(std::string_view bytes, const std::string& name) {
  std::vector<ExportRecord> records;
  TagValues tags;
  LineWalk lines(bytes);
  bool inRecord = false;
  std::size_t recordLine = 0;
  // Null after PT, ER or a tag no record takes, so that continuation lines there are dropped and
  // not added to an earlier tag.
  std::vector<std::string>* current = nullptr;  // the values the last tag went to
  bool currentIsList = false;
  while (const auto line = lines.next()) {
    if (line->starts_with(kContinuation) || line->starts_with('\t')) {
      const std::string_view value = trimBlanks(*line);
      if (inRecord && current != nullptr && !value.empty()) {
        // In a list each continuation line is a value of its own, such as the next author;
        // elsewhere it carries on the last value, so a title broken over two lines becomes one.
        if (currentIsList || current->empty()) {
          current->emplace_back(value);
        } else {
          current->back() += ' ';
          current->back() += value;
        }
      }
      continue;
    }
    const std::string_view text = trimBlanks(*line);
    if (text.empty()) continue;
    const std::string_view tag = line->substr(0, 2);
    // The third byte must be a space, or "AUTHOR" would pass as the tag AU.
    if (!isTagName(tag) || (line->size() > 2 && (*line)[2] != ' ')) {
      // Between records such a line is passed over; inside one it is an error, since its text
      // could not be given to any tag.
      if (inRecord) {
        throw NetworkInputError(at(name, lines.number()) + "neither a tag nor a continuation "
                                "line: '" + shownText(*line) + "'");
      }
      continue;
    }
    const std::string_view value = line->size() > 3 ? trimBlanks(line->substr(3)) : std::string_view();
    if (tag == "PT") {
      if (inRecord) {
        throw NetworkInputError(at(name, lines.number()) + "a record starts (PT) before the one "
                                "of line " + std::to_string(recordLine) + " ends (ER)");
      }
      inRecord = true;
      recordLine = lines.number();
      current = nullptr;
      continue;
    }
    if (tag == "ER") {
      if (inRecord) records.push_back(recordOf(tags));
      inRecord = false;
      current = nullptr;
      continue;
    }
    // Text after EF is not read, but a record still open at this point is reported below.
    if (tag == "EF") break;
    // Comes after the PT, ER and EF tests, as PT is what opens a record.
    if (!inRecord) continue;  // FN, VR
    const Tag known = tagOf(tag);
    if (known == Tag::Other) {
      current = nullptr;
      continue;
    }
    current = &tags.of(known);
    currentIsList = isList(known);
    current->emplace_back(value);
  }
  if (inRecord) {
    throw NetworkInputError(name + ": the record of line " + std::to_string(recordLine) +
                            " does not end (no ER): is the file whole?");
  }
  return records;
}

// The header row fixes the tag of each column, and every later row is read by position against it.
// Rows end up in the same TagValues as plain text, so recordOf serves both forms.
std::vector<ExportRecord> readWosTabDelimited(std::string_view bytes, const std::string& name) {
  LineWalk lines(bytes);
  const auto header = lines.next();
  if (!header) return {};
  std::vector<Tag> columns;
  for (std::string_view field : tabFields(*header)) columns.push_back(tagOf(trimBlanks(field)));
  std::vector<ExportRecord> records;
  TagValues tags;
  while (const auto line = lines.next()) {
    if (trimBlanks(*line).empty()) continue;
    const std::vector<std::string_view> fields = tabFields(*line);
    // One field more than the header is allowed, as a row that ends in a tab yields an extra empty
    // one: with 3 columns, 4 fields pass and 5 throw. The extra field is not read. Shorter rows
    // pass, their last columns left without values.
    if (fields.size() > columns.size() + 1) {
      throw NetworkInputError(at(name, lines.number()) + std::to_string(fields.size()) +
                              " fields, more than the " + std::to_string(columns.size()) +
                              " of the header row");
    }
    for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
      if (columns[i] == Tag::Other) continue;
      const std::string_view value = trimBlanks(fields[i]);
      if (value.empty()) continue;
      std::vector<std::string>& values = tags.of(columns[i]);
      if (!isList(columns[i])) {
        values.emplace_back(value);
        continue;
      }
      std::size_t from = 0;
      while (from <= value.size()) {
        // The min turns "not found" into the end of the value. For "A; B" the gap is 1 and `from`
        // becomes 3; then the gap is 4 and `from` becomes 6, past the size of 4, which ends the
        // loop.
        const std::size_t gap = std::min(value.find(kListGap, from), value.size());
        if (const std::string_view item = trimBlanks(value.substr(from, gap - from)); !item.empty()) {
          values.emplace_back(item);
        }
        from = gap + kListGap.size();
      }
    }
    records.push_back(recordOf(tags));
  }
  return records;
}

}  // namespace zephranol
