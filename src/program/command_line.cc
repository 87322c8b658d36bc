// Parsing the arguments: options in GNU form, their values checked.
#include "program/command_line.h"

#include <array>

#include "program/historiograph_svg.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

enum class Option {
  Help, Version, Check, Csv, Export, Draw, Force, Matrices, Rows, Columns, Direction, OnError,
  Top, All
};

struct OptionSpec {
  std::string_view name;   // with its dashes
  std::string_view brief;  // the short form, or empty
  Option option;
  bool takesValue;
};

constexpr std::array kOptions = {
    OptionSpec{"--help", "-h", Option::Help, false},
    OptionSpec{"--version", "-V", Option::Version, false},
    OptionSpec{"--check", "", Option::Check, false},
    OptionSpec{"--csv", "", Option::Csv, false},
    OptionSpec{"--export", "", Option::Export, false},
    OptionSpec{"--draw", "", Option::Draw, false},
    OptionSpec{"--force", "", Option::Force, false},
    OptionSpec{"--matrices", "", Option::Matrices, true},
    OptionSpec{"--rows", "", Option::Rows, true},
    OptionSpec{"--columns", "", Option::Columns, true},
    OptionSpec{"--direction", "", Option::Direction, true},
    OptionSpec{"--on-error", "", Option::OnError, true},
    OptionSpec{"--top", "", Option::Top, true},
    OptionSpec{"--all", "", Option::All, false},
};

// The most papers --top takes: any network the tables can hold.
constexpr long kMaxTop = 2147483647L;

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

CommandLineError valueError(std::string_view option, std::string_view what,
                            std::string_view value) {
  return {std::string(option) + ": " + std::string(what) + ": " + quoted(value)};
}

// A whole number from 1 to most, digits only.
std::variant<long, CommandLineError> wholeNumber(std::string_view option, std::string_view value,
                                                 long most) {
  if (value.empty()) return valueError(option, "not a whole number", value);
  long n = 0;
  bool tooLarge = false;
  for (char c : value) {
    if (c < '0' || c > '9') return valueError(option, "not a whole number", value);
    if (!tooLarge) {
      n = n * 10 + (c - '0');
      tooLarge = n > most;
    }
  }
  if (tooLarge || n < 1) {
    return valueError(option, "out of range, 1 to " + std::to_string(most), value);
  }
  return n;
}

struct Parser {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool check = false;
  bool csv = false;
  bool exportResults = false;
  bool draw = false;
  std::string answerOption;  // the first option that answers the run
  std::vector<std::string> operands;

  std::optional<CommandLineError> take(const OptionSpec& spec, std::string_view value) {
    if (spec.option == Option::Matrices || spec.option == Option::Rows ||
        spec.option == Option::Columns || spec.option == Option::Direction ||
        spec.option == Option::OnError) {
      if (answerOption.empty()) answerOption = spec.name;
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
      case Option::Matrices:
        return number(spec.name, value, kMaxMatrices, line.matrices);
      case Option::Rows:
        return number(spec.name, value, kMaxRows, line.rows);
      case Option::Columns:
        return number(spec.name, value, kMaxColumns, line.columns);
      case Option::Direction: {
        const std::string upper = upperCase(std::string(value));
        if (upper != "C" && upper != "D" && upper != "CD") {
          return valueError(spec.name, "not C, D or CD", value);
        }
        line.direction = std::string(value);
        break;
      }
      case Option::Top:
        return number(spec.name, value, kMaxTop, line.top);
      case Option::All:
        line.all = true;
        break;
      case Option::OnError:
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

  static std::optional<CommandLineError> number(std::string_view option, std::string_view value,
                                                long most, std::optional<long>& into) {
    auto n = wholeNumber(option, value, most);
    if (auto* error = std::get_if<CommandLineError>(&n)) return *error;
    into = std::get<long>(n);
    return std::nullopt;
  }

  // The options that go together, once all are read.
  std::optional<CommandLineError> finish() {
    if (help || version) {
      line.action = help ? CommandLine::Action::Help : CommandLine::Action::Version;
      return std::nullopt;
    }
    if (!draw && (line.top || line.all)) {
      return CommandLineError{std::string(line.top ? "--top" : "--all") + ": only with --draw"};
    }
    if (exportResults) {
      if (check || csv || draw) {
        return CommandLineError{std::string("--export: cannot be combined with ") +
                                (check ? "--check" : csv ? "--csv" : "--draw")};
      }
      if (!answerOption.empty()) {
        return CommandLineError{"--export: cannot be combined with " + answerOption};
      }
      if (line.force) return CommandLineError{"--force: only with --csv"};
      if (!operands.empty()) return CommandLineError{"unexpected argument " + quoted(operands[0])};
      line.action = CommandLine::Action::Export;
      return std::nullopt;
    }
    if (csv) {
      if (check) return CommandLineError{"--csv: cannot be combined with --check"};
      if (draw) return CommandLineError{"--csv: cannot be combined with --draw"};
      if (!answerOption.empty()) {
        return CommandLineError{"--csv: cannot be combined with " + answerOption};
      }
      if (operands.empty()) return CommandLineError{"--csv: no CSV file named"};
      line.action = CommandLine::Action::Csv;
      line.csvFiles = std::move(operands);
      return std::nullopt;
    }
    if (line.force) return CommandLineError{"--force: only with --csv"};
    if (draw) {
      if (!kDrawingBuiltIn) {
        return CommandLineError{"--draw: this zephranol was built without Graphviz's library"};
      }
      if (check) return CommandLineError{"--draw: cannot be combined with --check"};
      if (!answerOption.empty()) {
        return CommandLineError{"--draw: cannot be combined with " + answerOption};
      }
      if (line.top && line.all) return CommandLineError{"--all: cannot be combined with --top"};
      if (operands.size() > 1) return CommandLineError{"unexpected argument " + quoted(operands[1])};
      if (!operands.empty()) {
        if (!pictureFormatOf(operands[0])) {
          return CommandLineError{"--draw: the file's name must end in .svg, .pdf or .png: " +
                                  quoted(operands[0])};
        }
        line.drawFile = operands[0];
      }
      line.action = CommandLine::Action::Draw;
      return std::nullopt;
    }
    if (!operands.empty()) return CommandLineError{"unexpected argument " + quoted(operands[0])};
    line.action = check ? CommandLine::Action::Check : CommandLine::Action::Run;
    return std::nullopt;
  }
};

}  // namespace

std::variant<CommandLine, CommandLineError> parseCommandLine(
    std::span<const std::string_view> args) {
  Parser p;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      p.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* spec = findOption(name);
    if (spec == nullptr) return CommandLineError{"unknown option " + quoted(name)};
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!spec->takesValue) return CommandLineError{std::string(spec->name) + ": takes no value"};
      value = arg.substr(equals + 1);
    } else if (spec->takesValue) {
      if (i + 1 == args.size()) return CommandLineError{std::string(spec->name) + ": no value given"};
      value = args[++i];
    }
    if (auto error = p.take(*spec, value)) return *error;
  }
  if (auto error = p.finish()) return *error;
  return std::move(p.line);
}

GivenAnswers givenAnswers(const CommandLine& line) {
  GivenAnswers given;
  const auto text = [](const std::optional<long>& n) -> std::optional<std::string> {
    if (!n) return std::nullopt;
    return std::to_string(*n);
  };
  given.matrices = text(line.matrices);
  given.rows = text(line.rows);
  given.columns = text(line.columns);
  given.direction = line.direction;
  given.onError = line.onError;
  return given;
}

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

std::string usageText() {
  return std::string("Usage: zephranol [OPTION]...\n"
         "       zephranol --csv [--force] FILE.csv...\n"
         "       zephranol --export\n"
         "       zephranol --draw [--top N | --all] [FILE.svg|FILE.pdf|FILE.png]\n"
         "Computes the Kullback-Leibler divergence between the matrices Matr1.dbf,\n"
         "Matr2.dbf, ... of the working folder and puts the values on the arcs of the\n"
         "citation network histcite.net. Every question not answered here is asked.\n"
         "\n"
         "Answers, taken as if typed at the questions:\n"
         "      --matrices=N       the number of matrices, 1 to 1024\n"
         "      --rows=N           the number of rows, 1 to 4294967295\n"
         "      --columns=N        the number of columns, 1 to 1024\n"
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
         "      --force            with --csv: replace tables that exist\n"
         "      --export           write the citation arcs of the finished run in the\n"
         "                         working folder to citations.csv and\n"
         "                         citations.graphml; computes nothing again\n") +
         kDrawUsage +
         "  -h, --help             show this help and exit\n"
         "  -V, --version          show the version and exit\n"
         "\n"
         "Exit status: 0 a run done (or cancelled), a check without findings, the\n"
         "CSV files written, the results exported, the historiograph drawn; 1 Quit\n"
         "at an error dialog, a failure, a finding of the check, a CSV file refused,\n"
         "no finished run to export or draw; 2 a wrong command line.\n";
}

}  // namespace zephranol
