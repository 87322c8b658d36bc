// Directing, cleaning, selecting and numbering the network.
#include "networkimport/network_shape.h"

#include <algorithm>
#include <unordered_map>

#include "networkimport/cited_reference.h"

namespace zephranol {

namespace {

// Papers without a year come after those with one.
constexpr int kNoYear = 1 << 30;

// A missing year becomes kNoYear, 1073741824, so plain integer comparison puts an undated paper
// after one of 1999.
int yearKey(const Paper& paper) { return paper.year.value_or(kNoYear); }

// Tallies the directed links in one pass, by year and by input position, and picks one tally at
// the end. Self-loops and undirected links are left out, since neither shows which way the arcs
// are drawn.
DirectionFound findDirection(const CitationGraph& graph, bool asIs) {
  DirectionFound byYears{0, 0, true, false};
  DirectionFound byOrder{0, 0, false, false};
  for (const Link& link : graph.links) {
    if (link.undirected || link.from == link.to) continue;
    const Paper& from = graph.papers[link.from];
    const Paper& to = graph.papers[link.to];
    if (from.year && to.year && *from.year != *to.year) {
      ++(*from.year < *to.year ? byYears.forward : byYears.backward);
    }
    ++(link.from < link.to ? byOrder.forward : byOrder.backward);
  }
  // One link between two different years is enough for the year tally to win. With 30 links
  // forward and 12 backward the network is reversed; at 12 to 12 it stays as it is, since only a
  // strict majority turns it.
  DirectionFound found = byYears.forward + byYears.backward > 0 ? byYears : byOrder;
  found.reversed = !asIs && found.forward > found.backward;
  return found;
}

// Whether paper a is later than paper b: by year where both have one, else
// by the input's order.
bool later(const CitationGraph& graph, std::uint32_t a, std::uint32_t b) {
  const Paper& pa = graph.papers[a];
  const Paper& pb = graph.papers[b];
  // Equal years fall through to the positions, so for two different papers exactly one of later(a,
  // b) and later(b, a) holds.
  if (pa.year && pb.year && *pa.year != *pb.year) return *pa.year > *pb.year;
  return a > b;
}

// Narrows the papers in a fixed order: years, then the keep list, then the top N of what is left.
// It reads shaped.yearsKnown and shaped.citationsInput, so shapeNetwork must fill both before the
// call.
std::vector<bool> selected(const CitationGraph& graph, const ShapeOptions& options,
                           ShapedNetwork& shaped) {
  const std::size_t n = graph.papers.size();
  std::vector<bool> keep(n, true);
  if (options.years) {
    if (!shaped.yearsKnown) {
      throw NetworkInputError("--years " + std::to_string(options.years->first) + "-" +
                              std::to_string(options.years->second) +
                              ": the network gives no paper a year (a partition of years "
                              "goes with --years FILE.clu)");
    }
    for (std::size_t i = 0; i < n; ++i) {
      const auto& year = graph.papers[i].year;
      // Both ends of the range count, and a paper without a year is dropped.
      keep[i] = year && *year >= options.years->first && *year <= options.years->second;
    }
  }
  if (options.keep) {
    // An id listed, or for the records of an export their DOI.
    std::unordered_map<std::string, bool> ids, dois;
    for (const std::string& id : *options.keep) {
      // The flag turns true once a paper matches. A repeated id makes one entry, so it adds at
      // most one to unknownKeep.
      ids.emplace(id, false);
      if (std::string doi = doiKey(id); !doi.empty()) dois.emplace(std::move(doi), false);
    }
    for (std::size_t i = 0; i < n; ++i) {
      bool listed = false;
      if (const auto found = ids.find(graph.papers[i].id); found != ids.end()) {
        listed = found->second = true;
      }
      if (i < graph.records.size() && !dois.empty()) {
        const auto found = dois.find(doiKey(graph.records[i].doi));
        if (found != dois.end()) listed = found->second = true;
      }
      keep[i] = keep[i] && listed;
    }
    for (const auto& [id, found] : ids) {
      const auto doi = dois.find(doiKey(id));
      // An id is unknown only when neither its text nor its DOI form met a paper. The loop above
      // also looks at papers the year range dropped, so an id outside --years is not counted here.
      if (!found && (doi == dois.end() || !doi->second)) ++shaped.unknownKeep;
    }
  }
  if (options.top) {
    std::vector<std::uint32_t> candidates;
    for (std::size_t i = 0; i < n; ++i) {
      if (keep[i]) candidates.push_back(static_cast<std::uint32_t>(i));
    }
    const auto most = std::min<std::size_t>(candidates.size(), static_cast<std::size_t>(*options.top));
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<long>(most),
                      candidates.end(), [&](std::uint32_t a, std::uint32_t b) {
                        // Counts come from the whole input, so papers left out above still lend
                        // their citations. Ties go to the earlier year, then to the lower
                        // position, which leaves no two candidates equal and the choice
                        // repeatable.
                        const std::size_t ca = shaped.citationsInput[a];
                        const std::size_t cb = shaped.citationsInput[b];
                        if (ca != cb) return ca > cb;
                        const int ya = yearKey(graph.papers[a]), yb = yearKey(graph.papers[b]);
                        if (ya != yb) return ya < yb;
                        return a < b;
                      });
    std::fill(keep.begin(), keep.end(), false);
    for (std::size_t i = 0; i < most; ++i) keep[candidates[i]] = true;
  }
  return keep;
}

}  // namespace

ShapedNetwork shapeNetwork(const CitationGraph& graph, const ShapeOptions& options) {
  ShapedNetwork shaped;
  const std::size_t n = graph.papers.size();
  for (const Paper& paper : graph.papers) shaped.yearsKnown = shaped.yearsKnown || paper.year;
  // An export's links run from the citing paper by construction: only
  // counted, never turned.
  shaped.direction = findDirection(graph, options.asIs || graph.citingToCited);

  // Every link as citing -> cited, by the papers' positions.
  std::vector<Arc> arcs;
  arcs.reserve(graph.links.size());
  for (const Link& link : graph.links) {
    Arc arc{link.from, link.to};
    if (link.undirected) {
      ++shaped.undirected;
      // An undirected link is settled by its own two papers, whatever direction was found for the
      // rest. An undirected self-loop is counted both here and below.
      if (!later(graph, arc.first, arc.second)) std::swap(arc.first, arc.second);
    } else if (shaped.direction.reversed) {
      std::swap(arc.first, arc.second);
    }
    if (arc.first == arc.second) {
      ++shaped.selfLoops;
      continue;
    }
    arcs.push_back(arc);
  }
  // Sorting puts equal arcs side by side for unique. Undirected links 4-7 and 7-4 have become the
  // same arc by now and count as one repeat, while directed 4->7 and 7->4 both stay.
  std::sort(arcs.begin(), arcs.end());
  const auto end = std::unique(arcs.begin(), arcs.end());
  shaped.repeated = static_cast<std::size_t>(arcs.end() - end);
  arcs.erase(end, arcs.end());
  shaped.inputArcs = arcs.size();
  shaped.citationsInput.assign(n, 0);
  for (const Arc& arc : arcs) ++shaped.citationsInput[arc.second];

  // The kept papers in time order (the input's order where no year tells).
  const std::vector<bool> keep = selected(graph, options, shaped);
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) shaped.order.push_back(static_cast<std::uint32_t>(i));
  }
  if (shaped.yearsKnown) {
    std::stable_sort(shaped.order.begin(), shaped.order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return yearKey(graph.papers[a]) < yearKey(graph.papers[b]);
    });
  }
  constexpr std::uint32_t kLeftOut = 0;
  std::vector<std::uint32_t> number(n, kLeftOut);
  // Numbers start at 1, which leaves 0 free for kLeftOut. If order is {5, 2}, position 5 gets
  // number 1 and position 2 gets number 2.
  for (std::size_t k = 0; k < shaped.order.size(); ++k) {
    number[shaped.order[k]] = static_cast<std::uint32_t>(k + 1);
  }
  shaped.citationsKept.assign(shaped.order.size(), 0);
  for (const Arc& arc : arcs) {
    const std::uint32_t citing = number[arc.first], cited = number[arc.second];
    if (citing == kLeftOut || cited == kLeftOut) continue;
    shaped.arcs.emplace_back(citing, cited);
    ++shaped.citationsKept[cited - 1];
  }
  // The arcs came sorted by input position; the new numbers can run otherwise, so they are sorted
  // again.
  std::sort(shaped.arcs.begin(), shaped.arcs.end());
  return shaped;
}

}  // namespace zephranol
