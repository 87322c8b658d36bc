// Checking the network file: its line ends and byte-order mark, the
// *Vertices count, the arcs line, and every arc line against the matrices.
#include "program/network_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "network/section_header.h"
#include "program/check_file.h"
#include "values/number_text.h"

namespace zephranol {

namespace {

// Reads the network file block by block, cuts it into lines and holds each against what a run can
// use. checkNetwork does the reading: it joins lines that cross blocks, hands each to
// NetworkChecker::line, and calls finish once the whole file has been read. The checker keeps its
// state from line to line: headerLine takes the lines up to the one that opens the arcs, arcLine
// those after it, and a list section there ends the look at arcs. The lines must therefore come in
// file order.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// A run keeps this much of a line (the width of the line table's field).
constexpr std::size_t kLineKept = 254;
// As the last byte of the file this is an end mark and not part of the network; checkNetwork
// leaves it out before it splits lines.
constexpr char kEndOfFileMark = '\x1a';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Arcs are looked at for repeats while the node pairs fit this many bits.
constexpr long kLargestPairGrid = 4096;
// The converter that writes a network in the form a run reads.
constexpr std::string_view kConvert = "zephranol --network FILE";

// Changes bytes one for one, so a position found in the result is valid in the original text too;
// headerLine relies on that. The parameter is an unsigned char because std::tolower is undefined
// for negative values, which bytes above 0x7F can be as plain char.
std::string lowerCase(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The whole part of a number as a run reads it from text.
long long wholeNumber(std::string_view text) {
  // Text that parses as a double loses its fraction toward zero, 3.9 giving 3. Infinities, NaN and
  // values beyond 9e18 give 0, because converting them to long long could overflow, which is
  // undefined; 0 is no node number, so such text falls out in the range checks.
  const ParsedNumber p = parseNumberText(text);
  if (!p.isDouble) return p.integer;
  if (!std::isfinite(p.real) || std::fabs(p.real) > 9e18) return 0;
  return static_cast<long long>(std::trunc(p.real));
}

// Shortens a line for a message: at most 40 bytes, with dots inside the closing quote when more
// followed. Tabs become spaces first, as they would otherwise turn into ? with the other control
// bytes. The unsigned comparison leaves bytes above 0x7F as they are.
std::string shown(std::string_view line) {
  constexpr std::size_t kShown = 40;
  std::string s(line.substr(0, kShown));
  std::replace(s.begin(), s.end(), '\t', ' ');
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return "\"" + s + (line.size() > kShown ? "...\"" : "\"");
}

class NetworkChecker {
 public:
  NetworkChecker(const std::string& name, long matrices, CheckReport& report)
      : name_(name), matrices_(matrices), report_(report) {
    if (matrices_ > 0 && matrices_ <= kLargestPairGrid) {
      // One bit for each ordered pair of nodes, at the limit 4096 * 4096 = 16,777,216 of them.
      // With no matrices or too many the vector stays empty, and that is how arcLine knows to skip
      // the search for repeats.
      seen_.assign(static_cast<std::size_t>(matrices_ * matrices_), false);
    }
  }

  // Expects each line once, numbered from 1, without its line end. kept holds the line's first
  // bytes, up to kLineKept; length is the full length, and loneCarriageReturns leaves out a CR
  // that belongs to the line end.
  void line(std::uint64_t number, std::string_view kept, std::uint64_t length,
            std::uint64_t loneCarriageReturns);
  // To be called once, after the last line, for what only the whole file can show.
  void finish(std::uint64_t lines);

 private:
  void reportDirection();
  std::string place(std::uint64_t line) const {
    return placeIn(name_, "line " + std::to_string(line));
  }
  void headerLine(std::uint64_t number, std::string_view kept);
  void arcLine(std::uint64_t number, std::string_view kept);
  void listSection(std::uint64_t number, std::string_view header, bool afterArcs);
  std::string noMatrix(long long node) const;
  std::string keepFix() const;

  // A reference, not a copy: the string given to the constructor has to outlive the checker.
  const std::string& name_;
  long matrices_;
  CheckReport& report_;
  bool inArcs_ = false;
  // A list section where a run reads arcs: the lines after it are not
  // looked at as arcs, since a run stops there.
  bool inList_ = false;
  // A list section before any arcs line, which a run never reads.
  std::optional<std::uint64_t> unreadList_;
  // Counts the lines looked at as arcs, blank or faulty ones too, but not those skipped within a
  // list section.
  std::uint64_t arcs_ = 0;
  // Arcs between two nodes, by the way they run between the numbers.
  std::uint64_t lowerToHigher_ = 0;
  // Like lowerToHigher_, leaves out self-loops and lines with a node below 1.
  std::uint64_t higherToLower_ = 0;
  // Set by the first *Vertices line; later ones are then passed over.
  std::optional<long long> vertices_;
  std::vector<bool> seen_;
};

std::string NetworkChecker::noMatrix(long long node) const {
  return "node " + std::to_string(node) + ", which has no matrix (a run has " +
         std::to_string(matrices_) + ")";
}

// A network with more papers than matrices, cut down to the papers that
// have one.
std::string NetworkChecker::keepFix() const {
  // The number of matrices is used for --top, so the cut network has as many papers as there are
  // matrices.
  const std::string n = std::to_string(matrices_);
  return "add a matrix for every node, or keep only as many papers as there are matrices: " +
         std::string(kConvert) + " --top " + n + " (the " + n +
         " most cited) or --keep FILE (the ids listed), then name the matrices after the "
         "numbers in papers.csv";
}

void NetworkChecker::listSection(std::uint64_t number, std::string_view header, bool afterArcs) {
  // Set before the report so that arcLine ignores the lines that follow: a line of a list holds a
  // node and several links, and read as arcs it would give a false finding each time.
  inList_ = true;
  report_.finding(name_ + " list sections", place(number),
                  shown(header) + " opens a list section (each line a node, then every node "
                  "it links to)" + (afterArcs ? " after the arcs" : "") +
                  ", which a run cannot read arcs from: it stops there with \"Error SDF/1020\" "
                  "and writes no value; convert the network with " + std::string(kConvert) +
                  ", which writes one arc \"citing cited\" a line after *Arcs");
}

void NetworkChecker::line(std::uint64_t number, std::string_view kept, std::uint64_t length,
                          std::uint64_t loneCarriageReturns) {
  if (loneCarriageReturns > 0) {
    report_.finding(name_ + " lone CR", place(number),
                    "a CR that no LF follows (an old Mac line end): a run does not end a line "
                    "there, so the lines around it become one; save the file with LF or CR LF "
                    "line ends");
  }
  // A line of exactly 254 bytes is kept whole and not reported; from 255 on the rest is lost to a
  // run.
  if (length > kLineKept) {
    report_.finding(name_ + " long lines", place(number),
                    std::to_string(length) + " bytes long: a run keeps only its first 254 bytes; "
                    "shorten the line");
  }
  // The mark can only stand at the start of the file. It does not hide a *Vertices behind it from
  // headerLine, which searches the whole line.
  if (number == 1 && kept.starts_with(kByteOrderMark)) {
    report_.finding(name_ + " byte-order mark", place(1),
                    "starts with a UTF-8 byte-order mark, which a run copies into hist2.txt and "
                    "the reports, where network tools then miss the *Vertices line; save the "
                    "file without a byte-order mark (\"UTF-8 without BOM\" or plain ASCII)");
  }
  // headerLine sets inArcs_ while it handles the arcs line, so that line itself is not taken for
  // an arc; the next one is the first to go to arcLine.
  if (inArcs_) {
    arcLine(number, kept);
  } else {
    headerLine(number, kept);
  }
}

void NetworkChecker::headerLine(std::uint64_t number, std::string_view kept) {
  const std::string lower = lowerCase(kept);
  const std::size_t vertices = lower.find("*vertices");
  if (vertices != std::string::npos && !vertices_) {
    // 9 is the length of "*vertices". The position was found in the lower-case copy and fits the
    // kept text because both have the same length.
    vertices_ = wholeNumber(std::string_view(kept).substr(vertices + 9));
    if (matrices_ > 0 && *vertices_ != matrices_) {
      report_.finding(name_, place(number),
                      "*Vertices " + std::to_string(*vertices_) + ", but a run has " +
                          std::to_string(matrices_) +
                          " matrices: node n is matrix n, so the network and the matrices must "
                          "count the same papers; give one matrix per node, numbered as the "
                          "network numbers them");
    }
  }
  const std::size_t arcs = lower.find("*arcs");
  const std::string_view list = listSectionHeader(kept);
  // Without "*arcs" the line leaves the state as it is. A list section met here is only
  // remembered, the first one alone, because a run passes over it; finish speaks of it if no arcs
  // line ever comes.
  if (arcs == std::string::npos) {
    if (!list.empty() && !unreadList_) unreadList_ = number;
    return;
  }
  inArcs_ = true;
  // A header such as *Arcslist contains "*arcs" as well, so it gets this far and has to be told
  // apart from a plain arcs line. inArcs_ is already set, which sends the next lines to arcLine,
  // where inList_ stops them.
  if (!list.empty()) {
    listSection(number, list, false);
    return;
  }
  // A note and not a finding, since a run accepts "*arcs" or "*ARCS" just the same.
  if (kept.substr(arcs, 5) != "*Arcs") {
    report_.note(place(number), "the arcs line is written " + shown(kept.substr(arcs, 5)) +
                                    "; a run takes it in any capitals");
  }
}

// Looks at one line after *Arcs and works from the worst effect down: a target that stops the run,
// then a source without a matrix, and only with both nodes in range the third item, self-loop and
// repeat.
void NetworkChecker::arcLine(std::uint64_t number, std::string_view kept) {
  if (inList_) return;
  if (const std::string_view list = listSectionHeader(kept); !list.empty()) {
    listSection(number, list, true);
    return;
  }
  // As a run takes an arc line apart: tabs count as spaces, leading spaces
  // go, the first space splits it, the second number may follow more spaces.
  std::string line(kept);
  // The changes are made in a copy, and text, first and second are views into it, so line must
  // stay alive and unchanged for the rest of the method.
  std::replace(line.begin(), line.end(), '\t', ' ');
  const std::size_t start = line.find_first_not_of(' ');
  std::string_view text = start == std::string::npos ? std::string_view{}
                                                      : std::string_view(line).substr(start);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t space = text.find(' ');
  // Without a space the whole text counts as the second number and the first is empty. "12  7"
  // splits at the first space into "12" and " 7".
  const std::string_view first = space == std::string_view::npos ? std::string_view{}
                                                                 : text.substr(0, space);
  std::string_view second =
      space == std::string_view::npos ? text : text.substr(space + 1);
  const long long from = wholeNumber(first);
  const long long to = wholeNumber(second);
  ++arcs_;
  // Counted before the range checks, so the direction is judged even for nodes that have no
  // matrix, or when no matrices are known.
  if (from >= 1 && to >= 1 && from != to) ++(from < to ? lowerToHigher_ : higherToLower_);
  // With no matrices known there is no range to hold the nodes against, and the findings below
  // would fault every arc.
  if (matrices_ <= 0) return;
  const std::string stop = ": a run stops there with \"Syntax error\"";
  if (to < 1 || to > matrices_) {
    std::string what;
    // The order of the cases matters: an empty text has to be caught before text[0] is read, and a
    // section such as *Edges before the test for a space, as it has none and would pass for a
    // broken arc.
    if (text.empty()) {
      what = "an empty line after the arcs" + stop + "; delete the line";
    } else if (text[0] == '*') {
      what = "a section " + shown(text) + " after the arcs" + stop +
             "; delete it and its lines (a run reads every line after *Arcs as an arc)";
    } else if (space == std::string_view::npos) {
      what = "the line " + shown(text) + " is not an arc of two node numbers" + stop +
             "; delete it or write it as two node numbers";
    } else {
      what = "the arc " + shown(text) + " goes to " + noMatrix(to) + stop + "; " + keepFix();
    }
    report_.finding(name_ + " lines that stop a run", place(number), what);
    return;
  }
  // The return keeps sources out of range away from the index into seen_ below, which holds only
  // for both nodes from 1 to matrices_.
  if (from < 1 || from > matrices_) {
    report_.finding(name_ + " arcs from nodes without a matrix", place(number),
                    "the arc " + shown(text) + " comes from " + noMatrix(from) +
                        ": a run gives it the value 0, which reads as two identical papers; " +
                        keepFix());
    return;
  }
  // What follows the second number.
  while (!second.empty() && second.front() == ' ') second.remove_prefix(1);
  // The spaces before the second number are gone, and those at the line's end were cut earlier, so
  // a space found now has something behind it: "12  7" has no third item, "12 7 1" has one. The
  // check does not return, so such an arc is still tested as a self-loop or repeat.
  const std::size_t afterSecond = second.find(' ');
  if (afterSecond != std::string_view::npos) {
    report_.finding(name_ + " arcs with a third item", place(number),
                    "the arc " + shown(text) +
                        " carries a third item (a Pajek weight): a run keeps it and appends the "
                        "value after it, so network tools take the old weight; write arcs as two "
                        "node numbers");
  }
  if (from == to) {
    report_.finding(name_ + " self-loops", place(number),
                    "the arc " + shown(text) +
                        " links a node to itself: a run gives it the value 0; take it out");
  } else if (!seen_.empty()) {
    // A row for each source, a column for each target, both from 0: with 71 matrices 5 -> 3 is 4 *
    // 71 + 2 = 286, and the reverse arc 3 -> 5 is 2 * 71 + 4 = 146, so the two are not taken for
    // repeats.
    const std::size_t at = static_cast<std::size_t>((from - 1) * matrices_ + (to - 1));
    if (seen_[at]) {
      report_.finding(name_ + " repeated arcs", place(number),
                      "the arc " + std::to_string(from) + " -> " + std::to_string(to) +
                          " comes a second time: a run writes it twice, with the same value; "
                          "delete the repeat");
    }
    seen_[at] = true;
  }
}

void NetworkChecker::finish(std::uint64_t lines) {
  if (lines == 0) {
    report_.finding(name_, name_, "the file is empty: a run puts a value on no arc; "
                                  "put the network exported by HistCite here");
    return;
  }
  // A remembered list section is mentioned only when no arcs line came, because then the links it
  // holds explain why a run finds none. The tests run in this order so that a file gets one of
  // these findings at most.
  if (!inArcs_ && unreadList_) {
    report_.finding(name_, name_,
                    "no line holds *Arcs: a run puts a value on no arc; the links are in the list "
                    "section of line " + std::to_string(*unreadList_) +
                        " (each line a node, then every node it links to), which a run does not "
                        "read; convert the network with " + std::string(kConvert));
  } else if (!inArcs_) {
    report_.finding(name_, name_,
                    "no line holds *Arcs: a run puts a value on no arc; the directed links must "
                    "follow a line *Arcs (an *Edges section is not read)");
  } else if (inList_) {
    // Said where the list section starts.
  } else if (arcs_ == 0) {
    report_.finding(name_, name_, "no line follows *Arcs: a run puts a value on no arc; "
                                  "list the arcs after the *Arcs line, one per line");
  }
  reportDirection();
}

// HistCite numbers the papers in time order and writes each arc from the
// citing paper to the cited one, so most arcs run from a higher number to a
// lower. Most running the other way mean the network points from the cited
// paper to the citing one: the values are the same (the value tables are
// symmetric), but every citation the export and the drawing show is
// reversed.
void NetworkChecker::reportDirection() {
  const std::uint64_t between = lowerToHigher_ + higherToLower_;
  // Reports only a true majority. Of 5 arcs the half rounds down to 2, so 3 are enough; of 4 arcs
  // 2 are a tie and pass. With no arcs both sides are 0 and it returns.
  if (lowerToHigher_ <= between / 2) return;
  report_.finding(name_ + " direction", name_,
                  groupedCount(lowerToHigher_) + " of " + groupedCount(between) +
                      " arcs run from a lower to a higher number: the network probably points "
                      "from the cited to the citing paper (HistCite numbers papers in time order "
                      "and writes each arc from the citing paper to the cited one); the values "
                      "stay the same, but --export and --draw show every citation reversed; "
                      "convert the network with " + std::string(kConvert) +
                      ", which reverses it");
}

}  // namespace

void checkNetwork(FileSystem& files, const std::string& name, long matrices, CheckReport& report) {
  CheckFile file(files, name);
  if (file.state() != CheckFile::State::Open) {
    const std::string why = file.state() == CheckFile::State::NotAFile
                                ? "is not a plain file"
                                : std::string("cannot be read (") + std::strerror(file.osError()) + ")";
    report.finding(name, name, why + ": a run stops with \"Open error: histcite.net\"; "
                               "put the network file there");
    return;
  }
  NetworkChecker checker(name, matrices, report);
  std::uint64_t size = file.size();
  // No larger than the file: a small network costs no megabyte of memory.
  const std::size_t blockBytes =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(size, 1, kBlockBytes));
  // The buffer starts uninitialised, so only the bytes that readAt reports as read may be looked
  // at.
  auto block = std::make_unique_for_overwrite<char[]>(blockBytes);
  std::string kept;
  kept.reserve(kLineKept);
  std::uint64_t length = 0;
  std::uint64_t carriageReturns = 0;
  std::uint64_t lines = 0;
  char last = 0;
  const auto endLine = [&](bool byLineFeed) {
    // A CR directly before the LF belongs to the line end.
    if (byLineFeed && length > 0 && last == '\r') {
      // The CR was counted as a byte and as a lone CR when its piece was added, so both are taken
      // back. It leaves kept only if it got in: with 254 bytes including the CR it did, with 255
      // the limit had already shut it out.
      --length;
      --carriageReturns;
      if (kept.size() > length) kept.pop_back();
    }
    checker.line(++lines, kept, length, carriageReturns);
    kept.clear();
    length = 0;
    carriageReturns = 0;
    // Cleared so that a CR from an earlier line cannot be taken for part of the next line end.
    last = 0;
  };
  bool dropMark = false;
  if (size > 0) {
    char final = 0;
    // Asked only for a file that is not empty, since size - 1 would wrap around at 0. A file
    // holding nothing but the mark ends up with size 0 and is reported as empty.
    if (file.readAt(size - 1, &final, 1) == 1 && final == kEndOfFileMark) dropMark = true;
  }
  if (dropMark) --size;
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, size - at));
    const long long got = file.readAt(at, block.get(), want);
    // Returns without finish, because conclusions such as a missing *Arcs line would not hold for
    // a file read only in part.
    if (got <= 0) {
      report.finding(name, name, std::string("cannot be read to its end (") +
                                     std::strerror(file.osError()) + ")");
      return;
    }
    const char* p = block.get();
    const char* end = p + got;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* stop = lf != nullptr ? lf : end;
      const std::size_t n = static_cast<std::size_t>(stop - p);
      if (n > 0) {
        // Only the first 254 bytes are stored, while length counts them all, so a huge line costs
        // no more memory than a short one.
        if (kept.size() < kLineKept) kept.append(p, std::min(n, kLineKept - kept.size()));
        carriageReturns += static_cast<std::uint64_t>(std::count(p, stop, '\r'));
        length += n;
        // Remembered across blocks: with a CR as the last byte of one block and the LF first in
        // the next, the piece before the LF is empty and last still holds the CR.
        last = stop[-1];
      }
      // The line goes on in the next block; kept, length and the CR count carry over.
      if (lf == nullptr) break;
      endLine(true);
      p = lf + 1;
    }
    // Moves on by what was read, not by what was asked for, so a short read is simply continued.
    at += static_cast<std::uint64_t>(got);
  }
  // A last line without LF still counts, while a file that ends in LF gets no extra empty line. A
  // CR at its end has no LF after it and stays counted as a lone one.
  if (length > 0) endLine(false);
  checker.finish(lines);
}

}  // namespace zephranol
