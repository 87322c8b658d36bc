// The --network command: the inputs read, shaped and written.
#include "networkimport/network_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "console/label_text.h"
#include "core/grouped_count.h"
#include "core/whole_file.h"
#include "networkimport/csv_reader.h"
#include "networkimport/graphml_reader.h"
#include "networkimport/input_form.h"
#include "networkimport/input_text.h"
#include "networkimport/network_files.h"
#include "networkimport/network_shape.h"
#include "networkimport/pajek_reader.h"
#include "networkimport/record_matching.h"
#include "networkimport/scopus_reader.h"
#include "networkimport/wos_reader.h"

namespace zephranol {

namespace {

// Names of files as messages show them.
std::string shownName(const std::string& name) { return shownText(name, 200); }

// The bytes of a whole regular file, with UTF-16 turned into UTF-8, so that the readers and
// inputFormOf see one encoding. Directories, devices and pipes are refused.
std::string readWholeFile(const std::string& name) {
  const auto refuse = [&](int err) {
    return NetworkInputError(shownName(name) + ": cannot be read: " + std::strerror(err));
  };
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw refuse(errno);
  // Zeroed, so that the test for a directory below has a defined value to look at even when fstat
  // fails.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno != 0 ? errno : EINVAL;
    ::close(fd);
    throw refuse(err);
  }
  // The size is only a first guess; the loop goes on until read reports the end, so a file that
  // grows meanwhile is still read whole.
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (true) {
    // The buffer must have room before each read: asking for 0 bytes would return 0 and look like
    // the end of the file. A file of exactly the expected size grows it once by 64 KiB and then
    // reads 0.
    if (done == bytes.size()) bytes.resize(bytes.size() + (1 << 16));
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A signal interrupted the call before anything was read, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before the close, which may set errno itself.
      const int err = errno;
      ::close(fd);
      throw refuse(err);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Takes off the unused zero bytes at the end, which would otherwise count as content.
  bytes.resize(done);
  return utf8FromUtf16(std::move(bytes));
}

// counted(1, "arc", "arcs") gives "1 arc"; any other number, 0 included, takes the plural.
std::string counted(std::size_t n, const char* one, const char* many) {
  return groupedCount(n) + " " + (n == 1 ? one : many);
}

// What was read: the graph, where its years came from, and the names the
// closing line gives.
struct Inputs {
  CitationGraph graph;
  // The name that messages about the whole input use: the network's file, or for an export the
  // list of its files.
  std::string networkName;
  std::vector<std::string> names;
  std::vector<std::string> notes;  // each with its file's name
  // Set only by readExport; importNetwork and closingLine choose their wording by whether it is
  // there.
  std::optional<ExportCounts> exportCounts;  // the inputs were an export's records
};

// An input file with its bytes and form.
struct Read {
  std::string name;
  std::string bytes;
  InputForm form;
};

// Plain text and tab-delimited files come from the same database, so the two may be given
// together.
bool isWos(InputForm form) {
  return form == InputForm::WosPlainText || form == InputForm::WosTabDelimited;
}

// One name stands alone, two give "a and b", three "a, b and c"; four or more give "4 files, a ...
// d", so that the line stays short.
std::string nameList(const std::vector<std::string>& names) {
  constexpr std::size_t kMostNamed = 3;
  if (names.size() > kMostNamed) {
    return groupedCount(names.size()) + " files, " + shownName(names.front()) + " ... " +
           shownName(names.back());
  }
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += shownName(names[i]);
  }
  return out;
}

// The files of one export (one batch each, or several exports of the
// same search) read as one set of records.
Inputs readExport(std::vector<Read>& reads) {
  // The caller makes sure there is at least one file. Only the name and form of the first are used
  // after its bytes are released below.
  const Read& first = reads.front();
  // All files are checked before the first is parsed, so a wrong mix is refused without the work
  // of reading the records.
  for (const Read& read : reads) {
    if (!isExportForm(read.form)) {
      throw NetworkInputError(shownName(read.name) + ": " + inputFormName(read.form) + " given "
                              "with the export " + shownName(first.name) + ": --network reads "
                              "either a network or the records of an export");
    }
    if (isWos(read.form) != isWos(first.form)) {
      throw NetworkInputError(shownName(first.name) + " is " + inputFormName(first.form) +
                              " and " + shownName(read.name) + " " + inputFormName(read.form) +
                              ": --network reads the records of one database at a time (their "
                              "cited references are written differently)");
    }
  }
  Inputs inputs;
  inputs.networkName = first.name;
  std::vector<ExportRecord> records;
  for (Read& read : reads) {
    std::vector<ExportRecord> some;
    switch (read.form) {
      case InputForm::WosPlainText:
        some = readWosPlainText(read.bytes, shownName(read.name));
        break;
      case InputForm::WosTabDelimited:
        some = readWosTabDelimited(read.bytes, shownName(read.name));
        break;
      // The checks above let only export forms through, so what remains here is Scopus's CSV.
      default:
        some = readScopusCsv(read.bytes, shownName(read.name));
        break;
    }
    // A file without records is worth a note but not an error, as the others may still hold some.
    if (some.empty()) inputs.notes.push_back(shownName(read.name) + ": no record in it");
    // Swapping with an empty string gives the memory back now, where clear() could keep it. The
    // records own their text, so nothing still points into these bytes.
    std::string().swap(read.bytes);
    records.insert(records.end(), std::make_move_iterator(some.begin()),
                   std::make_move_iterator(some.end()));
    inputs.names.push_back(read.name);
  }
  // The records of all files are matched in one call, as one set; the source tells how their cited
  // references are written.
  ExportNetwork network = matchRecords(
      std::move(records), isWos(first.form) ? ExportSource::WebOfScience : ExportSource::Scopus);
  inputs.graph = std::move(network.graph);
  inputs.exportCounts = network.counts;
  // Messages about the whole set name all its files.
  inputs.networkName = nameList(inputs.names);
  return inputs;
}

// Years go to papers by position: the first value belongs to the first paper, and so on.
void takeYears(CitationGraph& graph, const YearColumn& years, const std::string& name,
               const std::string& networkName) {
  // Without equal counts there is no telling which value belongs to which paper, so nothing is
  // assigned.
  if (years.size() != graph.papers.size()) {
    throw NetworkInputError(shownName(name) + ": " + counted(years.size(), "value", "values") +
                            " for the " + counted(graph.papers.size(), "paper", "papers") +
                            " of " + shownName(networkName));
  }
  // Each year is replaced, whatever the paper held before.
  for (std::size_t i = 0; i < years.size(); ++i) graph.papers[i].year = years[i];
}

// A list of papers given to a network that is not a CSV edge list: its
// labels and years go to the papers of the same ids.
void takePapers(Inputs& inputs, const std::vector<Paper>& papers, const std::string& name) {
  std::unordered_map<std::string, std::size_t> byId;
  for (std::size_t i = 0; i < inputs.graph.papers.size(); ++i) {
    // emplace keeps the first entry, so if an id occurs twice in the network, its first paper gets
    // the label and year.
    byId.emplace(inputs.graph.papers[i].id, i);
  }
  std::size_t unknown = 0;
  for (const Paper& given : papers) {
    const auto found = byId.find(given.id);
    if (found == byId.end()) {
      ++unknown;
      continue;
    }
    Paper& paper = inputs.graph.papers[found->second];
    // Only what the list gives is taken: an empty label or a missing year leaves the network's
    // own. If the list names an id twice, the later row wins where it has a value.
    if (!given.label.empty()) paper.label = given.label;
    if (given.year) paper.year = given.year;
  }
  if (unknown > 0) {
    inputs.notes.push_back(shownName(name) + ": " + counted(unknown, "id", "ids") +
                           " not in the network, left out");
  }
}

// Reads every file first and finds its form, then either hands all to readExport or picks out one
// network, at most one partition and at most one list of papers, and joins them. Years may come
// from several places, and the order of the steps below decides which one stays.
Inputs readInputs(const NetworkOptions& options) {
  std::vector<Read> reads;
  // `wanted` is empty for a file given to --network itself, which may have any form; the files of
  // --years and --papers must have the form named. `option` serves only the message.
  const auto add = [&](const std::string& name, std::optional<InputForm> wanted,
                       const char* option) {
    Read read{name, readWholeFile(name), InputForm::Unknown};
    read.form = inputFormOf(read.bytes);
    if (wanted && read.form != *wanted) {
      throw NetworkInputError(shownName(name) + ": " + inputFormName(read.form) + ", not " +
                              inputFormName(*wanted) + " as " + option + " takes");
    }
    reads.push_back(std::move(read));
  };
  // The files of --network go in first, so reads.front() below names one of them.
  for (const std::string& name : options.files) add(name, std::nullopt, "");
  if (options.yearsFile) add(*options.yearsFile, InputForm::PajekPartition, "--years");
  if (options.papersFile) add(*options.papersFile, InputForm::CsvPapers, "--papers");

  for (const Read& read : reads) {
    // One export among the files is enough: all go to readExport, which refuses the others, those
    // of --years and --papers included.
    if (isExportForm(read.form)) return readExport(reads);
  }
  // This and the lists below point into `reads`, which must not grow from here on.
  const Read* network = nullptr;
  std::vector<const Read*> partitions, paperLists;
  for (const Read& read : reads) {
    switch (read.form) {
      case InputForm::PajekNetwork:
      case InputForm::Graphml:
      case InputForm::CsvEdges:
        if (network != nullptr) {
          throw NetworkInputError("two networks given, " + shownName(network->name) + " and " +
                                  shownName(read.name) + ": --network reads one");
        }
        network = &read;
        break;
      case InputForm::PajekPartition:
        partitions.push_back(&read);
        break;
      case InputForm::CsvPapers:
        paperLists.push_back(&read);
        break;
      case InputForm::WosPlainText:
      case InputForm::WosTabDelimited:
      case InputForm::ScopusCsv:
        break;  // taken above
      case InputForm::Unknown:
        throw NetworkInputError(shownName(read.name) +
                                ": not a network --network reads (a Pajek network or project, "
                                "GraphML, a CSV edge list with citing and cited columns) nor an "
                                "export of records (Web of Science's plain text or "
                                "tab-delimited, Scopus's CSV)");
    }
  }
  // Only partitions and lists of papers are left in this case, as the other forms were taken or
  // refused above.
  if (network == nullptr) {
    throw NetworkInputError(shownName(reads.front().name) + ": " +
                            inputFormName(reads.front().form) + ", not a network: give the "
                            "network too");
  }
  // Counted over all files, so a partition given to --network together with one given to --years
  // is refused too.
  if (partitions.size() > 1 || paperLists.size() > 1) {
    throw NetworkInputError(partitions.size() > 1 ? "two partitions of years given: one is read"
                                                  : "two lists of papers given: one is read");
  }

  Inputs inputs;
  inputs.networkName = network->name;
  inputs.names.push_back(network->name);
  // Set when a partition supplied the years; the labels are then not searched for them, even if
  // the partition left every year empty.
  bool yearsGiven = false;
  std::vector<Paper> papers;
  // Read before the network, because readCsvEdges takes the list along.
  if (!paperLists.empty()) papers = readCsvPapers(paperLists[0]->bytes, shownName(paperLists[0]->name));
  switch (network->form) {
    case InputForm::PajekNetwork: {
      PajekInput pajek = readPajekNetwork(network->bytes, shownName(network->name));
      inputs.graph = std::move(pajek.graph);
      // A Pajek project may carry its own partition of years, which is held to the same count of
      // values as a separate file.
      if (pajek.years) {
        takeYears(inputs.graph, *pajek.years, network->name, network->name);
        yearsGiven = true;
      }
      break;
    }
    case InputForm::Graphml:
      inputs.graph = readGraphml(network->bytes, shownName(network->name));
      break;
    default:
      inputs.graph = readCsvEdges(network->bytes, shownName(network->name), papers);
      // The edge reader has been given the list; emptying it keeps takePapers below from applying
      // it a second time.
      papers.clear();
      break;
  }
  // The readers' notes do not name their file, so its name is put in front here.
  for (const std::string& n : inputs.graph.notes) inputs.notes.push_back(shownName(network->name) + ": " + n);
  if (!paperLists.empty()) {
    if (!papers.empty()) takePapers(inputs, papers, paperLists[0]->name);
    inputs.names.push_back(paperLists[0]->name);
  }
  // Comes after the list of papers and a project's own years, so the years of a separate partition
  // replace both.
  if (!partitions.empty()) {
    takeYears(inputs.graph,
              readYearPartition(partitions[0]->bytes, shownName(partitions[0]->name)),
              partitions[0]->name, network->name);
    inputs.names.push_back(partitions[0]->name);
    yearsGiven = true;
  }
  // Without years given apart, the labels may carry them as HistCite
  // writes them ("AUTHOR A, 1998, J DOC, V54, P1").
  bool anyYear = false;
  for (const Paper& paper : inputs.graph.papers) anyYear = anyYear || paper.year;
  // The labels are searched only if no paper has a year at all; a single known year is enough to
  // leave the others as they are.
  if (!yearsGiven && !anyYear) {
    for (Paper& paper : inputs.graph.papers) paper.year = labelYear(paper.label);
  }
  return inputs;
}

// One id a line, blanks around it dropped and empty lines skipped. The ids are copied, since the
// lines are views into `bytes`, which ends with this function.
std::vector<std::string> readKeepList(const std::string& name) {
  const std::string bytes = readWholeFile(name);
  std::vector<std::string> ids;
  LineWalk lines(bytes);
  while (const auto line = lines.next()) {
    const std::string_view id = trimBlanks(*line);
    if (!id.empty()) ids.emplace_back(id);
  }
  return ids;
}


// Each part starts with a space, so the text can follow "kept by" directly: " --top 50 --years
// 1990-2000".
std::string selectionText(const NetworkOptions& options) {
  std::string out;
  if (options.top) out += " --top " + std::to_string(*options.top);
  if (options.years) {
    out += " --years " + std::to_string(options.years->first) + "-" +
           std::to_string(options.years->second);
  }
  if (options.keepFile) out += " --keep " + shownName(*options.keepFile);
  return out;
}

// The records read and left out, the papers kept and the references
// matched, for an export.
std::string exportCountsText(const Inputs& inputs, const ShapedNetwork& shaped,
                             const NetworkOptions& options) {
  // May be called only when exportCounts is set, as closingLine checks first.
  const ExportCounts& c = *inputs.exportCounts;
  std::string text = groupedCount(c.records) + " " + inputs.graph.form +
                     (c.records == 1 ? " record" : " records");
  if (c.duplicates > 0) {
    text += ", " + counted(c.duplicates, "duplicate", "duplicates") + " dropped";
  }
  if (c.withoutYear > 0) text += ", " + groupedCount(c.withoutYear) + " without a year left out";
  // Said only when the selection left something out, so selectionText has an option to name.
  if (shaped.order.size() < inputs.graph.papers.size()) {
    text += ", " + groupedCount(shaped.order.size()) + " of " +
            counted(inputs.graph.papers.size(), "paper", "papers") + " kept by" +
            selectionText(options);
  }
  text += "; " + counted(c.byDoi, "reference", "references") + " matched by DOI, " +
          groupedCount(c.byKey) + " by author, year, volume and page";
  if (c.selfCitations > 0) {
    text += ", " + counted(c.selfCitations, "reference", "references") +
            " to the citing record itself left out";
  }
  return text;
}

// Builds the last line of the output: papers and arcs written, the span of years, the files read,
// and in brackets what was changed on the way. Counts of zero are left out of the brackets.
std::string closingLine(const Inputs& inputs, const ShapedNetwork& shaped,
                        const NetworkOptions& options) {
  std::string line = std::string(kHistciteNet) + ": " +
                     counted(shaped.order.size(), "paper", "papers") + ", " +
                     counted(shaped.arcs.size(), "arc", "arcs");
  std::optional<int> first, last;
  // The span covers the kept papers only, and those without a year are passed over.
  for (std::uint32_t index : shaped.order) {
    if (const auto& year = inputs.graph.papers[index].year) {
      first = first ? std::min(*first, *year) : *year;
      last = last ? std::max(*last, *year) : *year;
    }
  }
  // `first` and `last` are set together, so testing one is enough. With no year known the span is
  // left out.
  if (first) line += ", " + std::to_string(*first) + "-" + std::to_string(*last);
  // The bracket opened here is closed on both ways out below.
  line += ", from " + nameList(inputs.names) + " (";
  if (inputs.exportCounts) return line + exportCountsText(inputs, shaped, options) + ")";
  line += inputs.graph.form;
  if (shaped.direction.reversed) line += ", arcs reversed";
  if (options.asIs) line += ", arcs as given";
  if (shaped.undirected > 0) {
    line += ", " + counted(shaped.undirected, "edge", "edges") + " taken from the later paper";
  }
  if (shaped.repeated > 0) {
    line += ", " + counted(shaped.repeated, "repeated arc", "repeated arcs") + " dropped";
  }
  if (shaped.selfLoops > 0) {
    line += ", " + counted(shaped.selfLoops, "self-loop", "self-loops") + " dropped";
  }
  if (shaped.order.size() < inputs.graph.papers.size()) {
    line += ", " + groupedCount(shaped.order.size()) + " of " +
            counted(inputs.graph.papers.size(), "paper", "papers") + " kept by" +
            selectionText(options);
  }
  return line + ")";
}

// What the direction rule found, said once.
std::string directionNote(const ShapedNetwork& shaped, const NetworkOptions& options) {
  const DirectionFound& d = shaped.direction;
  const std::size_t total = d.forward + d.backward;
  // No arc told a direction, so there is nothing to say; the caller prints no line for an empty
  // note.
  if (total == 0) return {};
  // Arcs between papers of one year say nothing of the direction, and are
  // not counted.
  const std::string among =
      counted(total, "arc", "arcs") + (d.byYears ? " between papers of different years" : "");
  const std::string by = d.byYears ? "from the earlier paper to the later"
                                   : "from a lower number to a higher (the input's order)";
  // With 120 arcs forward and 30 backward by years: "120 of 150 arcs between papers of different
  // years ran from the earlier paper to the later".
  std::string note = groupedCount(d.forward) + " of " + among + " ran " + by;
  if (d.reversed) {
    note += ": all reversed, so that each runs from the citing paper to the cited (--as-is "
            "keeps them as given)";
  } else if (options.asIs && d.forward > d.backward) {
    note += ": kept as given (--as-is)";
  }
  return note;
}

// Returns the exit status, so that a caller can write the message and leave in one statement.
int refuse(std::ostream& err, const std::string& message) {
  err << "zephranol: " << message << '\n';
  return 1;
}

}  // namespace

// Reads, shapes and checks everything before the first byte is written, and prints to `out` only
// after both files are in place. Every refusal goes to `err` with status 1.
int importNetwork(const NetworkOptions& options, std::ostream& out, std::ostream& err) {
  try {
    const Inputs inputs = readInputs(options);
    // The keep list starts as absent, which differs from an empty one; it is filled only when
    // --keep names a file.
    ShapeOptions shape{options.asIs, options.top, options.years, std::nullopt};
    if (options.keepFile) shape.keep = readKeepList(*options.keepFile);
    const ShapedNetwork shaped = shapeNetwork(inputs.graph, shape);
    // Tells whether the user chose papers, which changes the wording of the two refusals below.
    const bool selection = options.top || options.years || options.keepFile;
    // Checked after shaping, so a large input passes if the selection brings it down to the limit.
    if (static_cast<long>(shaped.order.size()) > kMostPapers) {
      return refuse(err, shownName(inputs.networkName) + ": " +
                             counted(shaped.order.size(), "paper", "papers") +
                             (selection ? " selected" : "") + ", more than the " +
                             groupedCount(kMostPapers) +
                             " a run can hold (a field of iij.dbf for each); choose them with "
                             "--top N (the most cited), --years A-B or --keep FILE (" +
                             (inputs.exportCounts ? "UTs, EIDs or DOIs" : "ids") +
                             " one a line)");
    }
    if (shaped.order.empty()) {
      const char* none = inputs.exportCounts ? ": no record with a year in it" : ": no paper in it";
      return refuse(err, shownName(inputs.networkName) +
                             (selection ? ": the selection keeps no paper" : none));
    }
    // Both names are looked at before either is written, so one existing file leaves the other
    // untouched too. lstat also sees a symbolic link whose target is gone.
    for (const char* name : {kHistciteNet, kPapersCsv}) {
      struct stat st {};
      if (!options.force && ::lstat(name, &st) == 0) {
        return refuse(err, std::string(name) + " exists already; --force replaces it");
      }
    }
    // Both contents are built in memory and handed over in one call; a returned value is the
    // message of what went wrong.
    if (const auto problem = writeFilesWhole(
            posixFileSystem(), {{kHistciteNet, histciteNetBytes(inputs.graph, shaped)},
                                {kPapersCsv, papersCsvBytes(inputs.graph, shaped)}})) {
      return refuse(err, *problem);
    }
    for (const std::string& note : inputs.notes) out << note << '\n';
    // For an export the note is not printed: its arcs are made from the records' cited references,
    // so their direction is not in question.
    if (const std::string note = directionNote(shaped, options);
        !note.empty() && !inputs.exportCounts) {
      out << note << '\n';
    }
    if (shaped.unknownKeep > 0) {
      // An unknown id can only come from a keep list, so options.keepFile is set here.
      out << shownName(*options.keepFile) << ": " +
                 counted(shaped.unknownKeep, "id", "ids") +
                 (inputs.exportCounts ? " not among the records\n" : " not in the network\n");
    }
    if (inputs.exportCounts) {
      out << kPapersCsv << ": number, UT or EID, label, year, citations within the records, "
          << "DOI, title and times cited of each paper (paper n is the matrix Matrn.dbf)\n";
    } else {
      out << kPapersCsv << ": number, id, label, year and citations of each paper (paper n is "
          << "the matrix Matrn.dbf)\n";
    }
    out << closingLine(inputs, shaped, options) << '\n';
    return 0;
  } catch (const NetworkInputError& e) {
    // Errors in the input from every reader arrive here, their text already complete with the
    // file's name.
    return refuse(err, e.what());
  } catch (const std::bad_alloc&) {
    return refuse(err, "out of memory reading the network");
  }
}

}  // namespace zephranol
