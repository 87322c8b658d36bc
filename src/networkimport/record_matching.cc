// Matching the cited references of an export to its records.
#include "networkimport/record_matching.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "networkimport/cited_reference.h"

namespace zephranol {

namespace {

// Stands in for a surname that is empty once its commas and periods are gone, so a label never
// opens with a bare year.
constexpr std::string_view kAnonymous = "[ANONYMOUS]";

// Capitals of ASCII letters and of the Latin-1 letters of UTF-8 (à to þ,
// not the division sign), which cover the names the exports write.
std::string capitals(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // These letters take two bytes, 0xC3 and a second one, and a capital lies 0x20 below its
      // small letter: é is C3 A9 and becomes C3 89. The range stops at 0xBE because the capital of
      // ÿ (C3 BF) lies outside this block.
      const auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return out;
}

std::string withoutCommasAndPeriods(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ',' && c != '.') out += c;
  }
  return out;
}

using Index = std::unordered_map<std::string, std::vector<std::uint32_t>>;

}  // namespace

// The source goes in as it stands, since both readers have already put it in capitals and cut it.
// Volume and page keep the case they were read in.
std::string recordLabel(const ExportRecord& record) {
  std::string label = capitals(withoutCommasAndPeriods(record.firstAuthor.surname));
  if (label.empty()) label = kAnonymous;
  if (!record.firstAuthor.initials.empty()) label += ' ' + capitals(record.firstAuthor.initials);
  if (record.year) label += ", " + std::to_string(*record.year);
  if (!record.source.empty()) label += ", " + record.source;
  if (!record.volume.empty()) label += ", V" + record.volume;
  if (!record.page.empty()) label += ", P" + record.page;
  return label;
}

// Works in two passes: the first indexes the kept records by DOI and by author-year key, the
// second looks each reference up in both. All records must be indexed before any reference is
// read, because a paper may cite one that comes later in the input.
ExportNetwork matchRecords(std::vector<ExportRecord> records, ExportSource source) {
  ExportNetwork out;
  out.counts.records = records.size();
  out.graph.form = source == ExportSource::WebOfScience ? "Web of Science" : "Scopus";
  out.graph.citingToCited = true;

  // The papers: one record for each id, those with a year.
  std::vector<ExportRecord> kept;
  kept.reserve(records.size());
  std::unordered_set<std::string> ids;
  for (ExportRecord& record : records) {
    // The id is noted before the year is looked at, so a repeat of a record without a year counts
    // as a duplicate. Records with an empty id are never taken for duplicates of each other.
    if (!record.id.empty() && !ids.insert(record.id).second) {
      ++out.counts.duplicates;
    } else if (!record.year) {
      ++out.counts.withoutYear;
    } else {
      kept.push_back(std::move(record));
    }
  }
  records.clear();
  records.shrink_to_fit();

  Index byDoi, byKey;
  std::vector<bool> hasDoi(kept.size(), false);
  // Position i is the same in `kept`, `papers`, `records` and `hasDoi`, and the links are written
  // with it; skipping an entry in one of them would shift every later link.
  for (std::uint32_t i = 0; i < kept.size(); ++i) {
    const ExportRecord& record = kept[i];
    out.graph.papers.push_back({record.id, recordLabel(record), record.year});
    out.graph.records.push_back({record.doi, record.title, record.timesCited});
    // Several records may share a DOI or a key, so each index entry holds a list and a reference
    // links to all of them.
    if (std::string doi = doiKey(record.doi); !doi.empty()) {
      byDoi[std::move(doi)].push_back(i);
      hasDoi[i] = true;
    }
    if (auto key = authorYearKey(record.firstAuthor, record.year, record.volume, record.page)) {
      byKey[std::move(*key)].push_back(i);
    }
  }

  const auto readReference = source == ExportSource::WebOfScience ? readWosReference
                                                                  : readScopusReference;
  std::vector<std::uint32_t> cited;
  for (std::uint32_t i = 0; i < kept.size(); ++i) {
    cited.clear();
    for (const std::string& text : kept[i].references) {
      const CitedReference ref = readReference(text);
      // Set anew for each reference, so that one reference adds to one counter at most, however
      // many records it hits.
      bool viaDoi = false, viaKey = false, self = false;
      for (const std::string& doi : ref.dois) {
        const auto found = byDoi.find(doi);
        if (found == byDoi.end()) continue;
        for (std::uint32_t j : found->second) {
          if (j == i) {
            self = true;
            continue;
          }
          cited.push_back(j);
          viaDoi = true;
        }
      }
      // The key is tried even after a DOI has matched: a reference with a DOI can still be a
      // record that carries none.
      if (const auto key = authorYearKey(ref.author, ref.year, ref.volume, ref.page)) {
        if (const auto found = byKey.find(*key); found != byKey.end()) {
          for (std::uint32_t j : found->second) {
            // Where both carry a DOI, the DOI alone decides.
            if (!ref.dois.empty() && hasDoi[j]) continue;
            if (j == i) {
              self = true;
              continue;
            }
            cited.push_back(j);
            viaKey = true;
          }
        }
      }
      // A DOI match outranks a key match, and either outranks a self-citation. A reference that
      // finds nothing is not counted.
      if (viaDoi) {
        ++out.counts.byDoi;
      } else if (viaKey) {
        ++out.counts.byKey;
      } else if (self) {
        ++out.counts.selfCitations;
      }
    }
    // `unique` drops only neighbours that are equal, hence the sort: 7, 3, 7 becomes 3, 7.
    std::sort(cited.begin(), cited.end());
    cited.erase(std::unique(cited.begin(), cited.end()), cited.end());
    for (std::uint32_t j : cited) out.graph.links.push_back({i, j, false});
    // The references are read: their text is not needed any more.
    std::vector<std::string>().swap(kept[i].references);
  }
  return out;
}

}  // namespace zephranol
