// The command line: the arguments parsed into one CommandLine, or the one
// line that says what is wrong with them. Pure: reads nothing but the
// arguments, writes nothing.
//
// GNU form: "--name value" or "--name=value"; "--" ends the options; -h and
// -V stand for --help and --version. A later option of the same name wins.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/given_answers.h"
#include "program/input_check.h"
#include "tables/table_format.h"

namespace zephranol {

// What a typed answer gives a correct run with: iij.dbf has one field per
// matrix and a matrix one field per column, and a table holds at most 2,046
// fields (more than the 1024 the start-up text promises). The most records
// a table file can count.
inline constexpr long kMaxMatrices = static_cast<long>(kMaxFieldCount);
inline constexpr long kMaxColumns = static_cast<long>(kMaxFieldCount);
inline constexpr long kMaxRows = 4294967295L;

struct CommandLine {
  enum class Action { Run, Help, Version, Check, Csv, Export, Draw, Network };
  Action action = Action::Run;
  std::optional<long> matrices;
  std::optional<long> rows;
  std::optional<long> columns;
  std::optional<std::string> direction;  // "C", "D" or "CD"
  DialogAnswer onError = DialogAnswer::Ask;
  bool force = false;                    // --csv, --network replace existing files
  bool addOne = false;                   // --csv writes every value plus one
  std::vector<std::string> csvFiles;
  // --top N: with --network the N papers most cited within the network
  // kept, with --draw the N most cited drawn.
  std::optional<long> top;
  // --network FILE... and the options that go with it.
  std::vector<std::string> networkFiles;
  std::optional<std::string> yearsFile;               // --years FILE
  std::optional<std::pair<int, int>> yearRange;       // --years A-B
  std::optional<std::string> papersFile;              // --papers FILE
  std::optional<std::string> keepFile;                // --keep FILE
  bool asIs = false;                                  // --as-is
  bool all = false;                      // --draw --all: every paper
  std::optional<std::string> drawFile;   // --draw FILE: the picture's file
};

// What is wrong, as one line without the program's name, e.g.
// "unknown option '--x'".
struct CommandLineError {
  std::string message;
};

// args: the arguments after the program's name.
std::variant<CommandLine, CommandLineError> parseCommandLine(
    std::span<const std::string_view> args);

// The answers the run takes as typed: each number in decimal, the direction
// as given.
GivenAnswers givenAnswers(const CommandLine& line);

// The answers the input check weighs: the direction in capitals.
CheckedAnswers checkedAnswers(const CommandLine& line);

// The usage text of --help, ending with a line break.
std::string usageText();
// The line of --version, ending with a line break.
std::string versionText();

}  // namespace zephranol
