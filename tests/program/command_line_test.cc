// The command line: a table of argument lists and what they give.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include "program/historiograph_svg.h"

namespace zephranol {
namespace {

// Drives the command-line parser with argument lists and checks either the one error message or
// the fields of the parsed line. A result is a variant, so tests of refusals go through errorOf,
// while tests of accepted lines take the CommandLine out and look at its fields. Further tests
// follow a parsed line into the answers given to the dialog, and check the usage and version
// texts. The drawing test has two halves, and the build decides which one runs.
std::variant<CommandLine, CommandLineError> parse(std::vector<std::string_view> args) {
  return parseCommandLine(args);
}

// A list that parses gives the marker text instead of a message, so one wrongly accepted shows up
// as an ordinary mismatch in the comparison.
std::string errorOf(std::vector<std::string_view> args) {
  const auto r = parse(std::move(args));
  if (const auto* e = std::get_if<CommandLineError>(&r)) return e->message;
  return "(no error)";
}

TEST(CommandLine, Errors) {
  // Expected messages are compared whole, so rewording one in the parser means changing it here.
  // The rows around 4294967295 test both sides of the limit, and the 23-digit one shows that a
  // number too long for 64 bits is still reported as out of range, not as something other than a
  // number. When two actions clash, the order typed does not settle which is named: --csv followed
  // by --export is reported under --export.
  const struct {
    std::vector<std::string_view> args;
    std::string message;
  } cases[] = {
      {{"--x"}, "unknown option '--x'"},
      {{"--x=1"}, "unknown option '--x'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--matrix=3"}, "unknown option '--matrix'"},  // no abbreviations
      {{"--rows", "abc"}, "--rows: not a whole number: 'abc'"},
      {{"--rows="}, "--rows: not a whole number: ''"},
      {{"--rows=-3"}, "--rows: not a whole number: '-3'"},
      {{"--rows=2.5"}, "--rows: not a whole number: '2.5'"},
      {{"--rows=+3"}, "--rows: not a whole number: '+3'"},
      {{"--rows=0"}, "--rows: out of range, 1 to 4294967295: '0'"},
      {{"--rows=4294967296"}, "--rows: out of range, 1 to 4294967295: '4294967296'"},
      {{"--rows=99999999999999999999999"},
       "--rows: out of range, 1 to 4294967295: '99999999999999999999999'"},
      {{"--matrices=2047"}, "--matrices: out of range, 1 to 2046: '2047'"},
      {{"--columns", "3000"}, "--columns: out of range, 1 to 2046: '3000'"},
      {{"--rows"}, "--rows: no value given"},
      {{"--direction=x"}, "--direction: not C, D or CD: 'x'"},
      {{"--direction=DC"}, "--direction: not C, D or CD: 'DC'"},
      {{"--direction= C"}, "--direction: not C, D or CD: ' C'"},
      {{"--on-error=retry"}, "--on-error: not quit or default: 'retry'"},
      {{"--help=yes"}, "--help: takes no value"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--force"}, "--force: only with --csv or --network"},
      {{"--add-one"}, "--add-one: only with --csv"},
      {{"--export", "--add-one"}, "--add-one: only with --csv"},
      {{"--check", "--add-one"}, "--add-one: only with --csv"},
      {{"--network", "--add-one", "a.net"}, "--add-one: only with --csv"},
      {{"--csv"}, "--csv: no CSV file named"},
      {{"--csv", "--check", "a.csv"}, "--csv: cannot be combined with --check"},
      {{"--csv", "a.csv", "--rows=3"}, "--csv: cannot be combined with --rows"},
      {{"--export", "--check"}, "--export: cannot be combined with --check"},
      {{"--csv", "a.csv", "--export"}, "--export: cannot be combined with --csv"},
      {{"--export", "--direction=d"}, "--export: cannot be combined with --direction"},
      {{"--export", "--force"}, "--force: only with --csv or --network"},
      {{"--export", "hist2.txt"}, "unexpected argument 'hist2.txt'"},
      {{"--export=yes"}, "--export: takes no value"},
      {{"--csv", "a.csv", "--draw"}, "--csv: cannot be combined with --draw"},
      {{"--draw=yes"}, "--draw: takes no value"},
      {{"--export", "--draw"}, "--export: cannot be combined with --draw"},
      // The first fault is the one named, even before --help.
      {{"--bad", "--help"}, "unknown option '--bad'"},
  };
  // The first argument labels a failure, so every row of this table needs at least one argument.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.args), c.message) << c.args[0];
}

TEST(CommandLine, Accepted) {
  using Action = CommandLine::Action;
  // An empty optional stands for an option that was not given, which the parser must keep apart
  // from any value. The numbers are read as decimal with leading zeros allowed, so 05 gives 5, and
  // the direction keeps the case in which it was typed. The row limit 4294967295 does not fit a
  // signed 32-bit long, so the type has to be wider for these rows.
  const struct {
    std::vector<std::string_view> args;
    Action action;
    std::optional<long> matrices, rows, columns;
    std::optional<std::string> direction;
    DialogAnswer onError;
  } cases[] = {
      {{}, Action::Run, {}, {}, {}, {}, DialogAnswer::Ask},
      {{"--matrices", "8", "--rows=4", "--columns", "05", "--direction=d"},
       Action::Run, 8, 4, 5, "d", DialogAnswer::Ask},
      {{"--rows=4294967295", "--matrices=1024", "--columns=1024", "--direction", "cD"},
       Action::Run, 1024, 4294967295L, 1024, "cD", DialogAnswer::Ask},
      // The table format's field limit, beyond the start-up text's 1024.
      {{"--matrices=2046", "--columns=2046"}, Action::Run, 2046, {}, 2046, {}, DialogAnswer::Ask},
      {{"--matrices=1059", "--columns", "1100"}, Action::Run, 1059, {}, 1100, {},
       DialogAnswer::Ask},
      {{"--rows=3", "--rows=7"}, Action::Run, {}, 7, {}, {}, DialogAnswer::Ask},  // the last wins
      {{"--on-error=default"}, Action::Run, {}, {}, {}, {}, DialogAnswer::Default},
      {{"--on-error", "quit"}, Action::Run, {}, {}, {}, {}, DialogAnswer::Quit},
      {{"--check", "--columns=3"}, Action::Check, {}, {}, 3, {}, DialogAnswer::Ask},
      {{"--check", "--on-error=quit"}, Action::Check, {}, {}, {}, {}, DialogAnswer::Quit},
      {{"-h"}, Action::Help, {}, {}, {}, {}, DialogAnswer::Ask},
      {{"--version", "--help"}, Action::Help, {}, {}, {}, {}, DialogAnswer::Ask},
      {{"-V"}, Action::Version, {}, {}, {}, {}, DialogAnswer::Ask},
      {{"--check", "--"}, Action::Check, {}, {}, {}, {}, DialogAnswer::Ask},
      {{"--export"}, Action::Export, {}, {}, {}, {}, DialogAnswer::Ask},
      {{"--export", "--help"}, Action::Help, {}, {}, {}, {}, DialogAnswer::Ask},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.args);
    // Stops the whole test at the first list refused, since std::get on the next line would throw
    // for an error. The message printed is the parser's own.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(r)) << errorOf(c.args);
    const CommandLine& line = std::get<CommandLine>(r);
    // The first row has no arguments at all, so there is no first element to use as its label.
    const std::string which = c.args.empty() ? "(none)" : std::string(c.args[0]);
    EXPECT_EQ(line.action, c.action) << which;
    EXPECT_EQ(line.matrices, c.matrices) << which;
    EXPECT_EQ(line.rows, c.rows) << which;
    EXPECT_EQ(line.columns, c.columns) << which;
    EXPECT_EQ(line.direction, c.direction) << which;
    EXPECT_EQ(line.onError, c.onError) << which;
  }
}

TEST(CommandLine, CsvFilesAndForce) {
  // After the double dash, -odd.csv is taken as a file name; before it, a leading dash would make
  // it an option, as -x is in the table of errors.
  const auto r = parse({"--csv", "Matr1.csv", "--force", "--", "-odd.csv"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(r));
  const CommandLine& line = std::get<CommandLine>(r);
  EXPECT_EQ(line.action, CommandLine::Action::Csv);
  EXPECT_TRUE(line.force);
  EXPECT_FALSE(line.addOne);
  // Files named before and after other options are gathered in the order typed, and neither
  // --force nor the double dash ends up among them.
  EXPECT_EQ(line.csvFiles, (std::vector<std::string>{"Matr1.csv", "-odd.csv"}));
  // An option that depends on --csv may come before it, so the check on which options go together
  // has to wait until the whole list is read.
  const auto plusOne = parse({"--add-one", "--csv", "Matr1.csv"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(plusOne));
  EXPECT_TRUE(std::get<CommandLine>(plusOne).addOne);
  EXPECT_FALSE(std::get<CommandLine>(plusOne).force);
}

TEST(CommandLine, GivenAnswersAreTheTextsTyped) {
  const auto r = parse({"--matrices=008", "--rows=4", "--columns=5", "--direction=cd",
                        "--on-error=default"});
  // Taken without a check first: if the parser refused the list, std::get would throw and the test
  // would fail here.
  const CommandLine& line = std::get<CommandLine>(r);
  const GivenAnswers given = givenAnswers(line);
  // The answer is made from the parsed number, not copied from the argument, so 008 is given as 8.
  EXPECT_EQ(given.matrices, "8");
  EXPECT_EQ(given.rows, "4");
  EXPECT_EQ(given.columns, "5");
  EXPECT_EQ(given.direction, "cd");
  EXPECT_EQ(given.onError, DialogAnswer::Default);
  // Matrices, rows, columns and direction are all given here, which is what lets the pauses be
  // passed.
  EXPECT_TRUE(given.passPauses());
  // The same line yields two spellings of the direction: cd as typed for the dialog, and CD in
  // capitals for the check.
  EXPECT_EQ(checkedAnswers(line).direction, "CD");
  // Three answers of four: the pauses still wait.
  const auto three = parse({"--matrices=8", "--rows=4", "--columns=5"});
  EXPECT_FALSE(givenAnswers(std::get<CommandLine>(three)).passPauses());
  EXPECT_FALSE(checkedAnswers(std::get<CommandLine>(three)).direction.has_value());
}

// --draw alone, in a build that has the drawing; refused with the reason in
// one that has not.
TEST(CommandLine, Draw) {
  // Without the drawing, --draw is refused and the usage text says so. The return keeps the rest
  // of the test, which expects --draw to be accepted, from running in such a build.
  if (!kDrawingBuiltIn) {
    EXPECT_EQ(errorOf({"--draw"}), "--draw: this zephranol was built without Graphviz's library");
    EXPECT_NE(usageText().find("not in this build"), std::string::npos);
    return;
  }
  const auto r = parse({"--draw"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(r)) << errorOf({"--draw"});
  EXPECT_EQ(std::get<CommandLine>(r).action, CommandLine::Action::Draw);
  EXPECT_EQ(errorOf({"--draw", "--check"}), "--draw: cannot be combined with --check");
  EXPECT_EQ(errorOf({"--direction=d", "--draw"}), "--draw: cannot be combined with --direction");
  EXPECT_EQ(errorOf({"--draw", "--force"}), "--force: only with --csv or --network");
  // The ending decides whether a name is taken. Letter case does not count, as h.PNG is accepted
  // further down and kept as typed.
  EXPECT_EQ(errorOf({"--draw", "x.net"}),
            "--draw: the file's name must end in .svg, .pdf or .png: 'x.net'");
  EXPECT_EQ(errorOf({"--draw", "a.svg", "b.svg"}), "unexpected argument 'b.svg'");
  EXPECT_EQ(errorOf({"--draw", "--top", "0"}), "--top: out of range, 1 to 1000000000: '0'");
  EXPECT_EQ(errorOf({"--draw", "--top", "x"}), "--top: not a whole number: 'x'");
  EXPECT_EQ(errorOf({"--draw", "--top=5", "--all"}), "--all: cannot be combined with --top");
  // These four pin which action each option belongs to: --top goes with --network or --draw,
  // --years with --network alone, and --all with --draw alone.
  EXPECT_EQ(errorOf({"--top=5"}), "--top: only with --network or --draw");
  EXPECT_EQ(errorOf({"--draw", "--years=1990-1999"}), "--years: only with --network");
  EXPECT_EQ(errorOf({"--network", "--all", "a.net"}), "--all: only with --draw");
  EXPECT_EQ(errorOf({"--export", "--all"}), "--all: only with --draw");
  // The selection and the file, in either order.
  for (const auto& args : {std::vector<std::string_view>{"--draw", "--top", "12", "h.PNG"},
                           std::vector<std::string_view>{"h.PNG", "--top=12", "--draw"}}) {
    const auto chosen = parseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(chosen));
    const CommandLine& line = std::get<CommandLine>(chosen);
    EXPECT_EQ(line.top, 12);
    EXPECT_FALSE(line.all);
    EXPECT_EQ(line.drawFile, "h.PNG");
  }
  const auto all = parse({"--draw", "--all", "x.pdf"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(all));
  EXPECT_TRUE(std::get<CommandLine>(all).all);
  // This looks back at the first result, from --draw alone, where no file was named and the field
  // stays empty.
  EXPECT_FALSE(std::get<CommandLine>(r).drawFile.has_value());
  EXPECT_EQ(usageText().find("not in this build"), std::string::npos);
}

TEST(CommandLine, NetworkTakesItsFilesAndOptions) {
  // The option --years is given twice on purpose. A range and a file name go into separate fields,
  // so the second does not replace the first, unlike --rows, where the last one wins.
  const auto r = parse({"--network", "SmallW.net", "--top=200", "--years", "1990-1999",
                        "--years", "SmallW_year.clu", "--keep", "ids.txt", "--papers", "p.csv",
                        "--as-is", "--force", "more.clu"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(r));
  const CommandLine& line = std::get<CommandLine>(r);
  EXPECT_EQ(line.action, CommandLine::Action::Network);
  // Only the free arguments are network files. Values that belong to an option, such as ids.txt
  // after --keep, go to that option's field and must not appear here.
  EXPECT_EQ(line.networkFiles, (std::vector<std::string>{"SmallW.net", "more.clu"}));
  EXPECT_EQ(line.top, 200);
  EXPECT_EQ(line.yearRange, (std::pair<int, int>{1990, 1999}));
  EXPECT_EQ(line.yearsFile, "SmallW_year.clu");
  EXPECT_EQ(line.keepFile, "ids.txt");
  EXPECT_EQ(line.papersFile, "p.csv");
  EXPECT_TRUE(line.asIs);
  EXPECT_TRUE(line.force);
  // A value of --years names a file unless it has the shape A-B.
  EXPECT_EQ(std::get<CommandLine>(parse({"--network", "a", "--years", "1990"})).yearsFile, "1990");
  // A hyphen alone does not make a range: x-y.clu has no years around it and stays a file name.
  // The parsed line is a temporary that lives until the end of the statement, so its field can be
  // compared in place.
  EXPECT_EQ(std::get<CommandLine>(parse({"--network", "a", "--years", "x-y.clu"})).yearsFile,
            "x-y.clu");
  // The last row has the shape of a range but runs backwards. It is refused as a range and not
  // taken for a file called 1999-1990.
  const struct {
    std::vector<std::string_view> args;
    std::string message;
  } errors[] = {
      {{"--network"}, "--network: no network file named"},
      {{"--top", "5"}, "--top: only with --network or --draw"},
      {{"--keep", "k", "--check"}, "--keep: only with --network"},
      {{"--years", "1990-1999"}, "--years: only with --network"},
      {{"--as-is", "--export"}, "--as-is: only with --network"},
      {{"--network", "a", "--csv"}, "--network: cannot be combined with --csv"},
      {{"--network", "a", "--rows", "3"}, "--network: cannot be combined with --rows"},
      {{"--network", "a", "--top", "0"}, "--top: out of range, 1 to 1000000000: '0'"},
      {{"--network", "a", "--years", "1999-1990"},
       "--years: not a range of years A-B with A up to B: '1999-1990'"},
  };
  for (const auto& e : errors) EXPECT_EQ(errorOf(e.args), e.message);
}

TEST(CommandLine, UsageNamesEveryOptionAndTheLimits) {
  const std::string usage = usageText();
  // The list is kept by hand, so a new option has to be added here to be covered. This test does
  // not ask whether drawing is built in, so --draw and --all must be named in the usage text of
  // either build.
  for (const char* option : {"--matrices", "--rows", "--columns", "--direction", "--on-error",
                             "--check", "--csv", "--force", "--add-one", "--export", "--draw",
                             "--all", "--help", "--network", "--top", "--years", "--keep",
                             "--papers", "--as-is", "--version", "1 to 2046"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The line feed is part of the text, so a caller can print it as it is.
  EXPECT_EQ(versionText(), "zephranol 1.0\n");
}

}  // namespace
}  // namespace zephranol
