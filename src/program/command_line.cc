// Parsing the arguments: options in GNU form, their values checked.
#include "program/command_line.h"

#include <array>

#include "networkimport/graphml_reader.h"
#include "program/historiograph_svg.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

// One value per option of the table below; Parser::take has a case for each, so a new option needs
// an entry in both places.
enum class Option {
  Help, Version, Check, Csv, Export, Draw, Force, AddOne, Matrices, Rows, Columns, Direction,
  OnError, Network, Top, Years, Papers, Keep, AsIs, All
};

// `takesValue` decides in parseCommandLine whether the next argument is used up as a value and
// whether "=" is allowed after the name.
struct OptionSpec {
  std::string_view name;   // with its dashes
  std::string_view brief;  // the short form, or empty
  Option option;
  bool takesValue;
};

// Names are matched whole, so an abbreviation such as --mat is an unknown option, and so are short
// options run together, as in -hV.
constexpr std::array kOptions = {
    OptionSpec{"--help", "-h", Option::Help, false},
    OptionSpec{"--version", "-V", Option::Version, false},
    OptionSpec{"--check", "", Option::Check, false},
    OptionSpec{"--csv", "", Option::Csv, false},
    OptionSpec{"--export", "", Option::Export, false},
    OptionSpec{"--draw", "", Option::Draw, false},
    OptionSpec{"--force", "", Option::Force, false},
    OptionSpec{"--add-one", "", Option::AddOne, false},
    OptionSpec{"--matrices", "", Option::Matrices, true},
    OptionSpec{"--rows", "", Option::Rows, true},
    OptionSpec{"--columns", "", Option::Columns, true},
    OptionSpec{"--direction", "", Option::Direction, true},
    OptionSpec{"--on-error", "", Option::OnError, true},
    OptionSpec{"--network", "", Option::Network, false},
    OptionSpec{"--top", "", Option::Top, true},
    OptionSpec{"--years", "", Option::Years, true},
    OptionSpec{"--papers", "", Option::Papers, true},
    OptionSpec{"--keep", "", Option::Keep, true},
    OptionSpec{"--as-is", "", Option::AsIs, false},
    OptionSpec{"--all", "", Option::All, false},
};

// The most papers --top may ask for: far above what a run holds, so that
// the refusal names the limit of the run rather than of the option (and any
// network --draw is given holds fewer).
constexpr long kMostTop = 1000000000L;
// The largest year that four digits can give, which is also as many digits as yearRangeOf reads.
constexpr long kLatestYear = 9999;

// "1990-1999" (a range of years), or nothing: then the value names a file.
std::optional<std::pair<int, int>> yearRangeOf(std::string_view value) {
  // The first dash splits the text. One at the very start leaves no first year, so "-1999" is not
  // a range.
  const std::size_t dash = value.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  const auto year = [](std::string_view digits) -> std::optional<int> {
    // Four digits at most, which also keeps `n` well inside an int. "12345-12350" is therefore
    // taken for a file name and not for a range.
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  const auto first = year(value.substr(0, dash));
  // Everything after the first dash has to be a year, so "1990-1999-a.clu" fails on "1999-a.clu"
  // and stays a file name. The order of the two years is not looked at here; the caller refuses a
  // reversed range.
  const auto last = year(value.substr(dash + 1));
  if (!first || !last) return std::nullopt;
  return std::pair<int, int>{*first, *last};
}

// The result points into the constant table, so it stays valid for the whole run; it is null for
// an unknown name. An empty `brief` is skipped, so that it cannot match as a name.
const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (name == spec.name || (!spec.brief.empty() && name == spec.brief)) return &spec;
  }
  return nullptr;
}

// Built by appending: GCC 12 at -O3 takes a literal added to a temporary
// string for an overlapping copy.
std::string quoted(std::string_view text) {
  std::string out = "'";
  out.append(text);
  out += '\'';
  return out;
}

// Gives messages of the form "--rows: not a whole number: 'x'".
CommandLineError valueError(std::string_view option, std::string_view what,
                            std::string_view value) {
  return {std::string(option) + ": " + std::string(what) + ": " + quoted(value)};
}

// A whole number from 1 to most, digits only.
std::variant<long, CommandLineError> wholeNumber(std::string_view option, std::string_view value,
                                                 long most) {
  // An empty value would pass through the loop untouched and be reported as out of range, so it is
  // caught first. It comes from "--rows=" or from an empty argument.
  if (value.empty()) return valueError(option, "not a whole number", value);
  long n = 0;
  bool tooLarge = false;
  // Once `n` has passed `most` it no longer grows, so a long row of digits cannot overflow it, but
  // the remaining characters are still checked. With most 2046, "20470" reaches 2047 at the fourth
  // digit and is out of range at the end, while "20470x" is reported as not a whole number.
  for (char c : value) {
    if (c < '0' || c > '9') return valueError(option, "not a whole number", value);
    if (!tooLarge) {
      n = n * 10 + (c - '0');
      tooLarge = n > most;
    }
  }
  // Zero passes the loop and is refused here. Leading zeros do no harm: "007" is 7.
  if (tooLarge || n < 1) {
    return valueError(option, "out of range, 1 to " + std::to_string(most), value);
  }
  return n;
}

// Collects the options one by one through take(), then finish() decides which action they make
// together. Rules about combinations belong in finish(), because during take() the options still
// to come are unknown.
struct Parser {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool check = false;
  bool csv = false;
  bool exportResults = false;
  bool draw = false;
  bool network = false;
  std::string networkOption;  // the first option that only --network takes
  std::string answerOption;  // the first option that answers the run
  std::vector<std::string> operands;

  // Stores one option and returns an error for a value that does not fit, or nothing. An option
  // given twice overwrites its earlier value. For options without a value, `value` is empty and is
  // not looked at.
  std::optional<CommandLineError> take(const OptionSpec& spec, std::string_view value) {
    if (spec.option == Option::Matrices || spec.option == Option::Rows ||
        spec.option == Option::Columns || spec.option == Option::Direction ||
        spec.option == Option::OnError) {
      // Only the first one is kept, so a refusal in finish() names the option that was typed
      // first.
      if (answerOption.empty()) answerOption = spec.name;
    }
    // --top is left out of this list because --draw takes it too; finish() checks it separately.
    if (spec.option == Option::Years || spec.option == Option::Papers ||
        spec.option == Option::Keep || spec.option == Option::AsIs) {
      if (networkOption.empty()) networkOption = spec.name;
    }
    switch (spec.option) {
      case Option::Help:
        help = true;
        break;
      case Option::Version:
        version = true;
        break;
      case Option::Check:
        check = true;
        break;
      case Option::Csv:
        csv = true;
        break;
      case Option::Export:
        exportResults = true;
        break;
      case Option::Draw:
        draw = true;
        break;
      case Option::Force:
        line.force = true;
        break;
      case Option::AddOne:
        line.addOne = true;
        break;
      case Option::Matrices:
        return number(spec.name, value, kMaxMatrices, line.matrices);
      case Option::Rows:
        return number(spec.name, value, kMaxRows, line.rows);
      case Option::Columns:
        return number(spec.name, value, kMaxColumns, line.columns);
      case Option::Direction: {
        // Compared in capitals but stored as typed: givenAnswers passes the text on unchanged, and
        // checkedAnswers makes the capitals itself.
        const std::string upper = upperCase(std::string(value));
        if (upper != "C" && upper != "D" && upper != "CD") {
          return valueError(spec.name, "not C, D or CD", value);
        }
        line.direction = std::string(value);
        break;
      }
      case Option::Network:
        network = true;
        break;
      case Option::Top:
        return number(spec.name, value, kMostTop, line.top);
      case Option::Years:
        // A range by its shape, A-B; anything else names a partition file.
        if (auto range = yearRangeOf(value)) {
          // A text with the shape of a range is judged as a range and never falls back to a file
          // name: "1999-1990" is an error. A single year is written with both ends equal, as
          // "1990-1990".
          if (range->first > range->second || range->second > kLatestYear) {
            return valueError(spec.name, "not a range of years A-B with A up to B", value);
          }
          line.yearRange = range;
        } else {
          // Sets a different field from the range, so --years given once with a file and once with
          // a range keeps both. An empty value has no dash, so it arrives here and is refused.
          if (value.empty()) return valueError(spec.name, "no file named", value);
          line.yearsFile = std::string(value);
        }
        break;
      case Option::Papers:
        if (value.empty()) return valueError(spec.name, "no file named", value);
        line.papersFile = std::string(value);
        break;
      case Option::Keep:
        if (value.empty()) return valueError(spec.name, "no file named", value);
        line.keepFile = std::string(value);
        break;
      case Option::AsIs:
        line.asIs = true;
        break;
      case Option::All:
        line.all = true;
        break;
      case Option::OnError:
        // Unlike the direction, these two words are taken in lower case only.
        if (value == "quit") {
          line.onError = DialogAnswer::Quit;
        } else if (value == "default") {
          line.onError = DialogAnswer::Default;
        } else {
          return valueError(spec.name, "not quit or default", value);
        }
        break;
    }
    return std::nullopt;
  }

  // Writes to `into` only when the number is good; on an error the field keeps what it had.
  static std::optional<CommandLineError> number(std::string_view option, std::string_view value,
                                                long most, std::optional<long>& into) {
    auto n = wholeNumber(option, value, most);
    if (auto* error = std::get_if<CommandLineError>(&n)) return *error;
    into = std::get<long>(n);
    return std::nullopt;
  }

  // The options that go together, once all are read.
  std::optional<CommandLineError> finish() {
    // Help and version win over every combination refused below, and help wins over version. A bad
    // value or an unknown option is still reported, since that happens before this is reached.
    if (help || version) {
      line.action = help ? CommandLine::Action::Help : CommandLine::Action::Version;
      return std::nullopt;
    }
    // Comes before the other actions because it has its own options and takes the operands as its
    // input files. Each action's branch returns, so the code after it can count on that action not
    // being asked for.
    if (network) {
      if (check || csv || exportResults || draw) {
        // With several conflicting options given, the message names one, in the fixed order
        // --check, --csv, --export, --draw.
        return CommandLineError{std::string("--network: cannot be combined with ") +
                                (check ? "--check" : csv ? "--csv" : exportResults ? "--export" : "--draw")};
      }
      if (!answerOption.empty()) {
        return CommandLineError{"--network: cannot be combined with " + answerOption};
      }
      // --force is not refused here, because it applies to this action as well; --add-one and
      // --all do not.
      if (line.addOne) return CommandLineError{"--add-one: only with --csv"};
      if (line.all) return CommandLineError{"--all: only with --draw"};
      if (operands.empty()) return CommandLineError{"--network: no network file named"};
      line.action = CommandLine::Action::Network;
      line.networkFiles = std::move(operands);
      return std::nullopt;
    }
    // The network action has returned by now, so any option of its own that was seen is out of
    // place.
    if (!networkOption.empty()) return CommandLineError{networkOption + ": only with --network"};
    // --top is --network's and --draw's.
    if (!draw && line.top) return CommandLineError{"--top: only with --network or --draw"};
    // This and the test for --top come before the branches below, so none but the drawing's has to
    // deal with either option.
    if (!draw && line.all) return CommandLineError{"--all: only with --draw"};
    // Needs nothing but the option itself: answers, --force, --add-one and operands are each
    // refused with a message of their own.
    if (exportResults) {
      if (check || csv || draw) {
        return CommandLineError{std::string("--export: cannot be combined with ") +
                                (check ? "--check" : csv ? "--csv" : "--draw")};
      }
      if (!answerOption.empty()) {
        return CommandLineError{"--export: cannot be combined with " + answerOption};
      }
      // Repeated from further down because this branch returns before the common tests of --force
      // and --add-one are reached.
      if (line.force) return CommandLineError{"--force: only with --csv or --network"};
      if (line.addOne) return CommandLineError{"--add-one: only with --csv"};
      if (!operands.empty()) return CommandLineError{"unexpected argument " + quoted(operands[0])};
      line.action = CommandLine::Action::Export;
      return std::nullopt;
    }
    if (csv) {
      // --export needs no test here, since its own branch has already refused --csv.
      if (check) return CommandLineError{"--csv: cannot be combined with --check"};
      if (draw) return CommandLineError{"--csv: cannot be combined with --draw"};
      if (!answerOption.empty()) {
        return CommandLineError{"--csv: cannot be combined with " + answerOption};
      }
      // Tested after the combinations, so "--csv --check" without a file is told about the
      // combination first.
      if (operands.empty()) return CommandLineError{"--csv: no CSV file named"};
      line.action = CommandLine::Action::Csv;
      line.csvFiles = std::move(operands);
      return std::nullopt;
    }
    // Past the CSV branch neither --force nor --add-one has anything to act on, whether the action
    // is a drawing, a check or a run.
    if (line.force) return CommandLineError{"--force: only with --csv or --network"};
    if (line.addOne) return CommandLineError{"--add-one: only with --csv"};
    if (draw) {
      // Tested before the drawing's other rules, so a build without the library gives this reason
      // first rather than a complaint about the operands or the answers.
      if (!kDrawingBuiltIn) {
        return CommandLineError{"--draw: this zephranol was built without Graphviz's library"};
      }
      if (check) return CommandLineError{"--draw: cannot be combined with --check"};
      if (!answerOption.empty()) {
        return CommandLineError{"--draw: cannot be combined with " + answerOption};
      }
      // Both choose which papers are drawn, so only one of them can hold.
      if (line.top && line.all) return CommandLineError{"--all: cannot be combined with --top"};
      // One file at most; the message names the second operand, the first one too many.
      if (operands.size() > 1) return CommandLineError{"unexpected argument " + quoted(operands[1])};
      if (!operands.empty()) {
        // The ending of the name selects the picture's format, so a name without a known ending is
        // refused here, while the command line is still being read.
        if (!pictureFormatOf(operands[0])) {
          return CommandLineError{"--draw: the file's name must end in .svg, .pdf or .png: " +
                                  quoted(operands[0])};
        }
        line.drawFile = operands[0];
      }
      // Without an operand `drawFile` stays unset, and the usage text promises historiograph.svg
      // for that case.
      line.action = CommandLine::Action::Draw;
      return std::nullopt;
    }
    if (!operands.empty()) return CommandLineError{"unexpected argument " + quoted(operands[0])};
    // The answer options are allowed with both actions: a run takes them as its answers, and a
    // check tests them against the inputs.
    line.action = check ? CommandLine::Action::Check : CommandLine::Action::Run;
    return std::nullopt;
  }
};

}  // namespace

// Walks the arguments once, handing options to the parser and keeping the rest as operands, so the
// two may be mixed in any order. The first error ends the parsing, and nothing collected up to
// then is returned.
std::variant<CommandLine, CommandLineError> parseCommandLine(
    std::span<const std::string_view> args) {
  Parser p;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument and a lone "-" count as operands because of their length. After "--"
    // everything does, a second "--" included, which is how a file whose name starts with a dash
    // can be given.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      p.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only long options are split at "=": "--rows=4" gives the name "--rows" and the value "4",
    // while "-h=1" is looked up whole and is unknown. With no "=", npos makes the name the whole
    // argument.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* spec = findOption(name);
    if (spec == nullptr) return CommandLineError{"unknown option " + quoted(name)};
    std::string_view value;
    if (equals != std::string_view::npos) {
      // Refuses "--force=" too, since the "=" counts even when nothing follows it.
      if (!spec->takesValue) return CommandLineError{std::string(spec->name) + ": takes no value"};
      value = arg.substr(equals + 1);
    } else if (spec->takesValue) {
      if (i + 1 == args.size()) return CommandLineError{std::string(spec->name) + ": no value given"};
      // The next argument is the value whatever it looks like, and the increment keeps it from
      // being read again as an option. In "--rows --force" the value is "--force", which is then
      // refused as not a whole number.
      value = args[++i];
    }
    if (auto error = p.take(*spec, value)) return *error;
  }
  // The operands are judged here as well, since what they mean depends on the action.
  if (auto error = p.finish()) return *error;
  // The move is written out because a member of a local object is not moved by itself on return;
  // without it the strings and file lists would be copied.
  return std::move(p.line);
}

// Turns the checked numbers back into text, the form in which an answer is typed at a question. An
// option that was not given stays empty, so its question is still asked.
GivenAnswers givenAnswers(const CommandLine& line) {
  GivenAnswers given;
  // The text is made from the number and not kept from the command line, so "--rows=007" answers
  // with "7".
  const auto text = [](const std::optional<long>& n) -> std::optional<std::string> {
    if (!n) return std::nullopt;
    return std::to_string(*n);
  };
  given.matrices = text(line.matrices);
  given.rows = text(line.rows);
  given.columns = text(line.columns);
  // Goes on in the case it was typed in, unlike in checkedAnswers.
  given.direction = line.direction;
  given.onError = line.onError;
  return given;
}

// The same answers for the check, which gets the numbers as numbers and the direction in capitals:
// "cd" becomes "CD". Whatever was not given stays empty.
CheckedAnswers checkedAnswers(const CommandLine& line) {
  CheckedAnswers answers{line.matrices, line.rows, line.columns, std::nullopt};
  if (line.direction) answers.direction = upperCase(*line.direction);
  return answers;
}

std::string versionText() { return "zephranol 1.0\n"; }

// The --draw lines of the usage text: what it does, or why this build lacks it.
constexpr const char* kDrawUsage =
    kDrawingBuiltIn
        ? "      --draw [FILE]      draw the citation network of the finished run in the\n"
          "                         working folder as a historiograph, in rows by year,\n"
          "                         with the values on the arcs and a table of the\n"
          "                         papers, to FILE (.svg, .pdf or .png) or\n"
          "                         historiograph.svg; a run of more than 60 papers\n"
          "                         draws its 40 most cited\n"
          "      --top N            with --draw: the N papers most cited within the\n"
          "                         network\n"
          "      --all              with --draw: every paper, those without arcs too\n"
        : "      --draw             not in this build: it was built without Graphviz's\n"
          "                         library (libgvc, libcgraph)\n";

// The --network lines of the usage text.
constexpr const char* kNetworkUsage =
    "      --network FILE...  write histcite.net (and papers.csv, the key to the\n"
    "                         matrices: paper n is Matrn.dbf) from a network file:\n"
    "                         Pajek (.net, .paj projects, any links section),\n"
    "                         GraphML, or a CSV edge list (citing,cited); or from\n"
    "                         the records of a bibliographic export: Web of\n"
    "                         Science (plain text savedrecs*.txt, or tab-delimited;\n"
    "                         several batches at once) or Scopus (CSV), an arc\n"
    "                         wherever a cited reference is a record of the set\n"
    "                         (by DOI, else by author, year, volume and page). The\n"
    "                         form is found from the content. Arcs are turned to\n"
    "                         run from the citing (later) paper to the cited;\n"
    "                         papers numbered in time order. With --network:\n"
    "      --years FILE.clu   the papers' years: a Pajek partition (a FILE.clu\n"
    "                         given among the FILEs is taken the same way)\n"
    "      --years A-B        keep the papers of the years A to B (a value of the\n"
    "                         shape A-B is a range, any other a file)\n"
    "      --top N            keep the N papers most cited within the network\n"
    "      --keep FILE        keep the papers whose ids (UTs, EIDs or DOIs for an\n"
    "                         export) FILE lists, one a line\n"
    "      --papers FILE.csv  ids, labels and years of the papers of a CSV edge\n"
    "                         list (columns id, label, year)\n"
    "      --as-is            keep the arcs' direction as the input gives it\n"
    "                         (a network of more than 2046 papers needs --top,\n"
    "                         --years A-B or --keep)\n";

// Put together at each call, because part of it depends on the build: the --draw lines were chosen
// when the program was compiled, and the remark about GraphML follows what graphmlBuiltIn()
// answers. The limits in the text are written out by hand, so a change to kMaxMatrices, kMaxRows
// or kMaxColumns has to be repeated here.
std::string usageText() {
  // Starting from a std::string is what lets + join the parts, as two plain character pointers
  // cannot be added. The literals that follow one another without a + are joined by the compiler.
  return std::string("Usage: zephranol [OPTION]...\n"
         "       zephranol --csv [--force] [--add-one] FILE.csv...\n"
         "       zephranol --export\n"
         "       zephranol --draw [--top N | --all] [FILE.svg|FILE.pdf|FILE.png]\n"
         "       zephranol --network [OPTION]... FILE...\n"
         "Computes the Kullback-Leibler divergence between the matrices Matr1.dbf,\n"
         "Matr2.dbf, ... of the working folder and puts the values on the arcs of the\n"
         "citation network histcite.net. Every question not answered here is asked.\n"
         "\n"
         "Answers, taken as if typed at the questions:\n"
         "      --matrices=N       the number of matrices, 1 to 2046\n"
         "      --rows=N           the number of rows, 1 to 4294967295\n"
         "      --columns=N        the number of columns, 1 to 2046\n"
         "      --direction=C|D|CD codification (C) or diffusion (D), either case\n"
         "  With all four given, the two pauses are passed as well.\n"
         "      --on-error=quit|default\n"
         "                         answer every error dialog with Quit, or with\n"
         "                         Default where the dialog offers it (else Quit)\n"
         "\n"
         "      --check            check the working folder's inputs (and the answers\n"
         "                         given) and say what a run would stumble on;\n"
         "                         writes nothing\n"
         "      --csv FILE.csv...  write next to each CSV file a table of the same\n"
         "                         name (Matr1.csv gives Matr1.dbf)\n"
         "      --force            with --csv: replace tables that exist; with\n"
         "                         --network: replace histcite.net and papers.csv\n"
         "      --add-one          with --csv: write every value plus one, the remedy\n"
         "                         for zero cells (a zero makes a divergence infinite)\n"
         "      --export           write the citation arcs of the finished run in the\n"
         "                         working folder to citations.csv and\n"
         "                         citations.graphml; computes nothing again\n") +
         kDrawUsage + kNetworkUsage +
         (graphmlBuiltIn() ? ""
                           : "                         GraphML is not read by this build: it was\n"
                             "                         built without expat (libexpat1-dev)\n") +
         "  -h, --help             show this help and exit\n"
         "  -V, --version          show the version and exit\n"
         "\n"
         "Exit status: 0 a run done (or cancelled), a check without findings, the\n"
         "CSV files written, the results exported, the historiograph drawn, the\n"
         "network written; 1 Quit at an error dialog, a failure, a finding of the\n"
         "check, a CSV file refused, no finished run to export or draw, a network\n"
         "refused; 2 a wrong command line.\n";
}

}  // namespace zephranol
