// The input check on folders with one fault each: the line it prints and
// its status, and a sound folder that passes. Also the reading of numeric
// cell text against the table reader's own decoding.
#include "program/input_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program/matrix_check.h"
#include "support/case_names.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"
#include "tables/field_codec.h"

namespace zephranol {
namespace {

using testsupport::readBytes;
using testsupport::WorkingScratchDir;
using testsupport::writeBytes;

// Builds small dBASE tables and a network file in a scratch folder and checks what the input check
// makes of them. tableBytes turns fields and rows into file bytes, soundFolder writes a folder
// without faults, and a case's fault then changes one thing before checkInputs runs; printed
// lines, status and the untouched folder are compared. Files go by relative names, so the scratch
// folder must be set up before anything is written. Two further tests feed random cells to
// readNumericCell and scanMatrix and take decodeField, the table reader's decoding, as the
// measure.
struct TestField {
  std::string name;
  char type = 'N';
  // Expected messages quote cells with their padding, so they depend on this width: "-2" is
  // reported as "  -2" and "2,5" as " 2,5".
  std::uint8_t length = 4;
  std::uint8_t decimals = 0;
};

// Low byte first, as dBASE headers store numbers. The string must already reach at + 1, and bits
// above the lowest 16 are dropped.
void put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A dBASE III table as exporters write it (a single 0x0D after the
// descriptors); cells right-aligned, "*" rows deleted.
std::string tableBytes(const std::vector<TestField>& fields,
                       const std::vector<std::vector<std::string>>& rows,
                       const std::set<std::size_t>& deleted = {}, int countInHeader = -1) {
  // The fixed part of the header is 32 bytes, and so is each field descriptor below; bytes not set
  // stay zero.
  std::string s(32, '\0');
  s[0] = 0x03;
  // A negative countInHeader, the default, writes the true number of rows; another value lets the
  // header disagree with the records that follow.
  const std::uint32_t count = countInHeader < 0 ? static_cast<std::uint32_t>(rows.size())
                                                : static_cast<std::uint32_t>(countInHeader);
  for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  // Starts at 1 for the deletion flag in front of each record. Three fields of 4 give 1 + 12 = 13
  // bytes.
  std::uint32_t recordLength = 1;
  for (const TestField& f : fields) recordLength += f.length;
  // Offset of the first record: 32 bytes, 32 for each field, and 1 for the closing CR, so 129 for
  // three fields. MatrixCountsAgreeWithTheTableReader repeats this sum and must change with it.
  put16(s, 8, static_cast<std::uint32_t>(32 + 32 * fields.size() + 1));
  put16(s, 10, recordLength);
  for (const TestField& f : fields) {
    std::string d(32, '\0');
    // Overwrites as many bytes as the name has, so the descriptor keeps its 32 bytes and the rest
    // of the name stays zero. A name must end before byte 11, where the type goes.
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    s += d;
  }
  // The one byte counted by the + 1 in the header length; without it the records would start a
  // byte too early.
  s += '\r';
  for (std::size_t r = 0; r < rows.size(); ++r) {
    s += deleted.count(r) ? '*' : ' ';
    // Goes by the fields, so each row needs at least as many cells as there are fields; further
    // cells would be left out.
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::string& cell = rows[r][k];
      // A cell must not be longer than its field: the subtraction is unsigned and would wrap to a
      // huge padding.
      const std::size_t pad = fields[k].length - cell.size();
      // Text fields are filled up on the right, numbers on the left, so "5" in a field of 4
      // becomes three blanks and the digit.
      s += fields[k].type == 'C' ? cell + std::string(pad, ' ') : std::string(pad, ' ') + cell;
    }
  }
  // The end-of-file mark after the last record. It belongs to no record, which matters when a case
  // cuts bytes off the end.
  s += '\x1a';
  return s;
}

// Names run from COUNT1 and keep the default type N, width 4 and no decimals. Tables built from it
// agree in their field names, so only cases that pass other fields differ there.
std::vector<TestField> countFields(std::size_t n) {
  std::vector<TestField> f;
  for (std::size_t k = 1; k <= n; ++k) f.push_back(TestField{"COUNT" + std::to_string(k)});
  return f;
}

// Three matrices of 2 rows and 3 columns of counts, and the arcs 2->1,
// 3->1, 3->2, CR LF line ends.
void soundFolder() {
  // The network below has three vertices, one for each matrix; changing one number without the
  // other would itself be a fault.
  for (int m = 1; m <= 3; ++m) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 2; ++r) {
      std::vector<std::string> row;
      // Values run from 2, at m = 1 in the first cell, to 9, at m = 3 in the last, so no cell is
      // zero or negative and each fits its width.
      for (int c = 0; c < 3; ++c) row.push_back(std::to_string(m + r * 3 + c + 1));
      rows.push_back(row);
    }
    writeBytes("Matr" + std::to_string(m) + ".dbf", tableBytes(countFields(3), rows));
  }
  // The arcs run from higher to lower numbers, citing to cited. Turned round, they would draw the
  // complaint about the network's direction and the folder would no longer be sound.
  writeBytes("histcite.net",
             "*Vertices 3\r\n1 \"A 2001\"\r\n2 \"B 2002\"\r\n3 \"C 2003\"\r\n*Arcs\r\n"
             "2 1\r\n3 1\r\n3 2\r\n");
}

const std::string kNet = "*Vertices 3\r\n1 \"A\"\r\n2 \"B\"\r\n3 \"C\"\r\n*Arcs\r\n";

struct CheckCase {
  std::string description;
  // Runs in the scratch folder after soundFolder has filled it. A null fault leaves the folder
  // sound, for cases that vary the answers alone.
  std::function<void()> fault;
  CheckedAnswers answers;
  std::string expectedLine;  // a line that starts so must be printed
  // 1 when a fault is expected, 0 for a sound folder or one that draws just a note, such as a
  // matrix found under other capitals.
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.description; }

// Empty, as a case brings all its data along. The instantiated tests run under
// "Folders/InputCheckTest", which keeps them apart from the plain TEST of the same suite name
// further down.
class InputCheckTest : public ::testing::TestWithParam<CheckCase> {};

// A line end at the close of the text yields no empty last element, so back() is the last printed
// line. Empty text gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Names and contents of the current folder in one string, so that a file added, removed, renamed
// or rewritten between two calls shows as a difference.
std::string listing() {
  std::string s;
  std::set<std::string> names;
  // Directory order is unspecified; the set sorts the names, or two listings of an unchanged
  // folder might differ.
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    names.insert(e.path().filename().string());
  }
  for (const std::string& n : names) s += n + "\n" + readBytes(n) + "\n";
  return s;
}

TEST_P(InputCheckTest, PrintsTheFaultAndItsStatus) {
  const CheckCase& c = GetParam();
  // Must come before soundFolder, which writes by relative names.
  WorkingScratchDir dir("check");
  soundFolder();
  if (c.fault) c.fault();
  // Taken after the fault, so that the comparison at the end sees just what checkInputs itself did
  // to the folder.
  const std::string before = listing();
  std::ostringstream out;
  const int status = checkInputs(c.answers, out);
  const std::vector<std::string> lines = linesOf(out.str());
  // back() on an empty vector is undefined, so silence from the check ends the test here.
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("Answers that fit: ")) << out.str();
  bool found = false;
  // The expected line may stand anywhere, and further lines do not fail the case. An unexpected
  // fault in a case that should pass is caught by the status instead.
  for (const std::string& line : lines) found = found || line.starts_with(c.expectedLine);
  EXPECT_TRUE(found) << "expected a line starting with: " << c.expectedLine << "\ngot:\n"
                     << out.str();
  EXPECT_EQ(status, c.status) << out.str();
  EXPECT_EQ(listing(), before) << "the check changed the folder";
}

std::string matrixWith(std::vector<std::vector<std::string>> rows,
                       std::vector<TestField> fields = countFields(3),
                       std::set<std::size_t> deleted = {}) {
  return tableBytes(fields, rows, deleted);
}

void write(const std::string& name, const std::string& bytes) { writeBytes(name, bytes); }

const CheckedAnswers kNone{};

// Records, fields and lines in the expected texts count from 1. Where an expected line is just
// "Answers that fit:", the status of 0 carries the test, since that line is printed for faulty
// folders too.
INSTANTIATE_TEST_SUITE_P(
    Folders, InputCheckTest,
    ::testing::Values(
        CheckCase{"sound folder", nullptr, kNone,
                  "Answers that fit: --matrices 3 --rows 2 --columns 3", 0},
        CheckCase{"sound folder with the answers", nullptr, CheckedAnswers{3, 2, 3, "D"},
                  "Answers that fit: --matrices 3 --rows 2 --columns 3", 0},
        CheckCase{"zero cell",
                  [] { write("Matr2.dbf", matrixWith({{"1", "2", "3"}, {"4", "0", "6"}})); },
                  kNone, "Matr2.dbf record 2 field 2: a zero cell, the only zero or empty cell", 1},
        CheckCase{"empty cell",
                  [] { write("Matr2.dbf", matrixWith({{"1", "", "3"}, {"4", "0", "6"}})); }, kNone,
                  "Matr2.dbf record 1 field 2: an empty cell (read as 0), one of 2 zero or empty "
                  "cells in Matr2.dbf (also record 2 field 2): each pair with Matr2.dbf stops "
                  "with a \"Data width error\"",
                  1},
        CheckCase{"zero outside the rows asked is no fault",
                  [] { write("Matr2.dbf", matrixWith({{"1", "2", "3"}, {"4", "0", "6"}})); },
                  CheckedAnswers{3, 1, 3, "D"}, "Answers that fit:", 0},
        CheckCase{"zero outside the columns asked is no fault",
                  [] { write("Matr2.dbf", matrixWith({{"1", "2", "0"}, {"4", "5", "6"}})); },
                  CheckedAnswers{3, 2, 2, "C"}, "Answers that fit:", 0},
        CheckCase{"negative cell",
                  [] { write("Matr1.dbf", matrixWith({{"1", "-2", "3"}, {"4", "5", "6"}})); },
                  kNone, "Matr1.dbf record 1 field 2: the negative value \"  -2\"", 1},
        CheckCase{"decimal comma",
                  [] { write("Matr1.dbf", matrixWith({{"1", "2,5", "3"}, {"4", "5", "6"}})); },
                  kNone, "Matr1.dbf record 1 field 2: the text \" 2,5\" is not a plain number", 1},
        CheckCase{"asterisks",
                  [] { write("Matr1.dbf", matrixWith({{"1", "****", "3"}, {"4", "5", "6"}})); },
                  kNone, "Matr1.dbf record 1 field 2: a zero cell", 1},
        CheckCase{"label column",
                  [] {
                    // The text field goes in front, so the table has four fields and its counts
                    // move to fields 2 to 4.
                    std::vector<TestField> f{{"LABEL", 'C', 6}};
                    for (const TestField& c : countFields(3)) f.push_back(c);
                    write("Matr3.dbf",
                          matrixWith({{"paper", "1", "2", "3"}, {"paper", "4", "5", "6"}}, f));
                  },
                  kNone, "Matr3.dbf field 1: the field LABEL holds text (a label column?)", 1},
        CheckCase{"label column leaves no answer that fits",
                  [] {
                    // Here the label takes the place of a count, so the table still has three
                    // fields like the others. What rules out an answer is the text in the first
                    // field, which a run would have to add up.
                    write("Matr2.dbf", matrixWith({{"a", "1", "2"}, {"b", "4", "5"}},
                                                  {{"LABEL", 'C', 4}, {"C2"}, {"C3"}}));
                  },
                  kNone,
                  "Answers that fit: none, as a run cannot add up the first field of Matr2.dbf",
                  1},
        CheckCase{"year as a field name",
                  [] {
                    write("Matr1.dbf", matrixWith({{"1", "2", "3"}, {"4", "5", "6"}},
                                                  {{"Y1"}, {"1990"}, {"Y3"}}));
                  },
                  kNone, "Matr1.dbf field 2: the field is named \"1990\"", 1},
        CheckCase{"repeated field name",
                  [] {
                    write("Matr1.dbf", matrixWith({{"1", "2", "3"}, {"4", "5", "6"}},
                                                  {{"A"}, {"B"}, {"A"}}));
                  },
                  kNone, "Matr1.dbf field 3: the field has the name A of an earlier field", 1},
        CheckCase{"deleted record",
                  [] {
                    // The deleted set holds indexes from 0, so {1} marks what the message calls
                    // record 2.
                    write("Matr2.dbf",
                          matrixWith({{"1", "2", "3"}, {"4", "5", "6"}}, countFields(3), {1}));
                  },
                  kNone, "Matr2.dbf record 2: marked deleted", 1},
        CheckCase{"fewer fields than the others",
                  [] { write("Matr3.dbf", matrixWith({{"1", "2"}, {"4", "5"}}, countFields(2))); },
                  kNone, "Matr3.dbf: 2 fields, the others up to 3", 1},
        CheckCase{"fewer fields than asked", nullptr, CheckedAnswers{3, 2, 4, "D"},
                  "Matr1.dbf: 3 fields, fewer than the 4 columns asked", 1},
        CheckCase{"fewer rows than the others",
                  [] { write("Matr2.dbf", matrixWith({{"1", "2", "3"}})); }, kNone,
                  "Matr2.dbf: 1 records, the others up to 2", 1},
        CheckCase{"more rows asked than there are", nullptr, CheckedAnswers{3, 5, 3, "D"},
                  "Matr1.dbf: 2 records, fewer than the 5 rows asked: a run sums only its 2 rows",
                  1},
        CheckCase{"gap among the matrices", [] { std::filesystem::remove("Matr2.dbf"); }, kNone,
                  "Matr2.dbf: missing, though the folder has matrices up to Matr3.dbf", 1},
        CheckCase{"more matrices asked than there are", nullptr, CheckedAnswers{5, 2, 3, "D"},
                  "Matr4.dbf: missing, and so is every matrix up to Matr5.dbf", 1},
        CheckCase{"no matrices at all",
                  [] {
                    for (int m = 1; m <= 3; ++m) {
                      std::filesystem::remove("Matr" + std::to_string(m) + ".dbf");
                    }
                  },
                  kNone, "Matr1.dbf: missing, and no other matrix either", 1},
        CheckCase{"name in other capitals is used",
                  [] { std::filesystem::rename("Matr1.dbf", "MATR1.DBF"); }, kNone,
                  "Matr1.dbf, note: found as MATR1.DBF, which a run uses", 0},
        CheckCase{"names in several capitals",
                  [] {
                    // The copy and the rename leave MATR1.DBF and matr1.dbf but no Matr1.dbf, so
                    // neither is an exact match. This needs a file system that tells capitals
                    // apart.
                    std::filesystem::copy_file("Matr1.dbf", "MATR1.DBF");
                    std::filesystem::rename("Matr1.dbf", "matr1.dbf");
                  },
                  kNone, "Matr1.dbf: not found under this name, and the folder holds several", 1},
        CheckCase{"leading zero in a matrix name",
                  [] { std::filesystem::copy_file("Matr1.dbf", "Matr01.dbf"); }, kNone,
                  "Matr01.dbf: a run never opens this name", 1},
        CheckCase{"not a table", [] { write("Matr2.dbf", "COUNT1,COUNT2\n1,2\n"); }, kNone,
                  "Matr2.dbf: not a dBASE table", 1},
        CheckCase{"cut table",
                  [] {
                    // The table has 129 + 2 * 13 + 1 = 156 bytes. Without the last 10, 17 remain
                    // after the header: one whole record and 4 bytes of the second, while the
                    // header still counts 2.
                    std::string t = matrixWith({{"1", "2", "3"}, {"4", "5", "6"}});
                    write("Matr2.dbf", t.substr(0, t.size() - 10));
                  },
                  kNone, "Matr2.dbf: its header counts 2 records, the file holds only 1", 1},
        CheckCase{"network missing", [] { std::filesystem::remove("histcite.net"); }, kNone,
                  "histcite.net: missing", 1},
        CheckCase{"network with LF line ends",
                  [] { write("histcite.net", "*Vertices 3\n1 \"A\"\n2 \"B\"\n3 \"C\"\n*Arcs\n2 1\n"); },
                  kNone, "Answers that fit:", 0},
        CheckCase{"network with lone CR line ends",
                  [] { write("histcite.net", "*Vertices 3\r1 \"A\"\r2 \"B\"\r3 \"C\"\r*Arcs\r2 1\r"); },
                  kNone, "histcite.net line 1: a CR that no LF follows", 1},
        CheckCase{"byte-order mark",
                  [] { write("histcite.net", "\xEF\xBB\xBF" + kNet + "2 1\r\n"); }, kNone,
                  "histcite.net line 1: starts with a UTF-8 byte-order mark", 1},
        CheckCase{"vertices against matrices",
                  [] { write("histcite.net", "*Vertices 4\r\n*Arcs\r\n2 1\r\n"); }, kNone,
                  "histcite.net line 1: *Vertices 4, but a run has 3 matrices", 1},
        CheckCase{"no arcs line", [] { write("histcite.net", "*Vertices 3\r\n*Edges\r\n2 1\r\n"); },
                  kNone, "histcite.net: no line holds *Arcs", 1},
        CheckCase{"arcs line in small letters",
                  [] { write("histcite.net", "*Vertices 3\r\n*arcs\r\n2 1\r\n"); }, kNone,
                  "histcite.net line 2, note: the arcs line is written \"*arcs\"", 0},
        CheckCase{"arc to a node without a matrix",
                  [] { write("histcite.net", kNet + "2 1\r\n1 4\r\n"); }, kNone,
                  "histcite.net line 7: the arc \"1 4\" goes to node 4, which has no matrix", 1},
        CheckCase{"arc from a node without a matrix",
                  [] { write("histcite.net", kNet + "2 1\r\n4 1\r\n"); }, kNone,
                  "histcite.net line 7: the arc \"4 1\" comes from node 4, which has no matrix",
                  1},
        CheckCase{"arc carrying a weight", [] { write("histcite.net", kNet + "2 1 1\r\n"); },
                  kNone, "histcite.net line 6: the arc \"2 1 1\" carries a third item", 1},
        CheckCase{"Pajek columns and tabs are arcs",
                  [] { write("histcite.net", kNet + "       2       1\r\n3\t1\r\n"); }, kNone,
                  "Answers that fit:", 0},
        CheckCase{"section after the arcs",
                  [] { write("histcite.net", kNet + "2 1\r\n*Edges\r\n1 3\r\n"); }, kNone,
                  "histcite.net line 7: a section \"*Edges\" after the arcs", 1},
        CheckCase{"empty line after the arcs",
                  [] { write("histcite.net", kNet + "2 1\r\n\r\n"); }, kNone,
                  "histcite.net line 7: an empty line after the arcs", 1},
        CheckCase{"long line",
                  [] { write("histcite.net", kNet + "2 1 " + std::string(300, 'x') + "\r\n"); },
                  kNone, "histcite.net line 6: 304 bytes long", 1},
        CheckCase{"repeated arc", [] { write("histcite.net", kNet + "2 1\r\n3 1\r\n2 1\r\n"); },
                  kNone, "histcite.net line 8: the arc 2 -> 1 comes a second time", 1},
        CheckCase{"self-loop", [] { write("histcite.net", kNet + "2 2\r\n"); }, kNone,
                  "histcite.net line 6: the arc \"2 2\" links a node to itself", 1},
        CheckCase{"arcs list section",
                  [] { write("histcite.net", "*Vertices 3\r\n*Arcslist\r\n3 1 2\r\n2 1\r\n"); },
                  kNone,
                  "histcite.net line 2: \"*Arcslist\" opens a list section (each line a node, "
                  "then every node it links to), which a run cannot read arcs from", 1},
        CheckCase{"edges list section after the arcs",
                  [] { write("histcite.net", kNet + "2 1\r\n*edgeslist\r\n3 1 2\r\n"); },
                  kNone, "histcite.net line 7: \"*edgeslist\" opens a list section", 1},
        CheckCase{"edges list section without arcs",
                  [] { write("histcite.net", "*Vertices 3\r\n*Edgeslist\r\n3 1 2\r\n"); },
                  kNone, "histcite.net: no line holds *Arcs: a run puts a value on no arc; the "
                         "links are in the list section of line 2", 1},
        CheckCase{"arcs from the cited paper",
                  [] { write("histcite.net", kNet + "1 2\r\n1 3\r\n3 2\r\n"); }, kNone,
                  "histcite.net: 2 of 3 arcs run from a lower to a higher number: the network "
                  "probably points from the cited to the citing paper", 1},
        CheckCase{"arcs as often one way as the other",
                  [] { write("histcite.net", kNet + "1 2\r\n3 1\r\n"); }, kNone,
                  "Answers that fit:", 0},
        CheckCase{"columns named otherwise",
                  [] {
                    // Swapping the first two names makes two fields differ from Matr1.dbf; the
                    // message names the first and counts the other as "1 more".
                    write("Matr3.dbf", matrixWith({{"1", "2", "3"}, {"4", "5", "6"}},
                                                  {{"COUNT2"}, {"COUNT1"}, {"COUNT3"}}));
                  },
                  kNone,
                  "Matr3.dbf field 1: named COUNT2, where Matr1.dbf has COUNT1 (and 1 more "
                  "field named otherwise): a run takes the columns by position", 1},
        CheckCase{"one matrix asked", nullptr, CheckedAnswers{1, 2, 3, "D"},
                  "answers: --matrices 1: a divergence needs two matrices or more", 1}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
      // GoogleTest demands unique names of letters, digits and underscores, so the descriptions
      // must stay distinct once turned into names.
      return testsupport::wordsName(info.param.description);
    });

TEST(InputCheckTest, ManyMatricesWithZerosAreCountedNotAllListed) {
  WorkingScratchDir dir("check");
  soundFolder();
  // Overwrites the three sound matrices and adds 17 more, each with a single zero in record 1,
  // field 1.
  for (int m = 1; m <= 20; ++m) {
    write("Matr" + std::to_string(m) + ".dbf", matrixWith({{"0", "2", "3"}, {"4", "5", "6"}}));
  }
  // The vertices must match the 20 matrices, or a further line would upset the count and the
  // positions checked below.
  write("histcite.net", "*Vertices 20\r\n*Arcs\r\n2 1\r\n");
  std::ostringstream out;
  EXPECT_EQ(checkInputs(kNone, out), 1);
  const std::vector<std::string> lines = linesOf(out.str());
  // Eight listed zeros, the line summing them up, the note on what was read, the 20 - 8 = 12 not
  // listed, and the answers make 12 lines.
  ASSERT_EQ(lines.size(), 12u) << out.str();
  EXPECT_TRUE(lines[8].starts_with("Matrices: 20 zero or empty cells in 20 of 20 matrices "
                                   "(Matr1.dbf, Matr2.dbf,"))
      << lines[8];
  EXPECT_EQ(lines[9], "Matrices, note: 20 read (Matr1.dbf ... Matr20.dbf), 2 records and 3 "
                      "fields each");
  EXPECT_EQ(lines[10], "zero cells: 12 more like the 8 above, not listed");
  EXPECT_EQ(lines[11], "Answers that fit: --matrices 20 --rows 2 --columns 3");
}

// The check's reading of a numeric cell agrees with the table reader's on
// every text: blank, zero, negative.
TEST(NumericCellTest, AgreesWithTheTableReader) {
  // The seed is fixed and the numbers are taken from the generator by remainder, not through a
  // distribution, whose results may differ between libraries. A failure therefore comes back on
  // the next run.
  std::mt19937 random(19);
  const std::string alphabet = " 0123456789.-+,*eE\t";
  for (int length : {1, 3, 6, 19}) {
    for (int decimals : {0, 2}) {
      // A field of 1 cannot have 2 decimals. The other seven pairs of width and decimals get 20000
      // texts each.
      if (decimals >= length) continue;
      FieldDesc field{"F", 'N', static_cast<std::uint32_t>(length),
                      static_cast<std::uint8_t>(decimals), 1};
      for (int i = 0; i < 20000; ++i) {
        // One byte longer than the field, for the deletion flag at index 0; the field begins at
        // offset 1, as in its descriptor.
        std::string record(1 + length, ' ');
        for (int k = 1; k <= length; ++k) {
          // Mostly blanks and digits, as real cells are.
          const unsigned pick = random() % 100;
          // About 40 in 100 characters are blanks and 45 are digits; the rest come from the whole
          // alphabet, which brings in signs, points, exponents and tabs.
          record[k] = pick < 40 ? ' '
                      : pick < 85 ? static_cast<char>('0' + random() % 10)
                                  : alphabet[random() % alphabet.size()];
        }
        const NumericCell cell = readNumericCell(record.data() + 1, length);
        const double value = std::get<NumValue>(decodeField(field, record.data())).asDouble();
        // ASSERT rather than EXPECT, so that a disagreement stops at the first text instead of
        // being printed thousands of times.
        ASSERT_EQ(cell.zero, value == 0.0) << '"' << record << '"';
        ASSERT_EQ(cell.negative, value < 0.0) << '"' << record << '"';
        ASSERT_EQ(cell.blank, record.find_first_not_of(" \t\r\n", 1) == std::string::npos);
      }
    }
  }
}

// A whole matrix file of random cell texts: the check's counts of zero,
// empty and negative cells are those the table reader's values give, over
// the rows and columns asked.
TEST(NumericCellTest, MatrixCountsAgreeWithTheTableReader) {
  WorkingScratchDir dir("check");
  std::mt19937 random(23);
  const std::string alphabet = " 0123456789.-,*";
  for (int round = 0; round < 20; ++round) {
    std::vector<TestField> fields;
    std::vector<FieldDesc> descs;
    // Kept in step with tableBytes: it begins after the deletion flag, and once the loop has added
    // the last field it equals the record length.
    std::uint32_t offset = 1;
    const int columns = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < columns; ++c) {
      const auto length = static_cast<std::uint8_t>(1 + random() % 8);
      // Decimals are at most 2 and are given to fields of 3 or more, so they stay below the width.
      const auto decimals = static_cast<std::uint8_t>(length > 2 ? random() % 3 : 0);
      fields.push_back(TestField{"C" + std::to_string(c + 1), 'N', length, decimals});
      descs.push_back(FieldDesc{"C" + std::to_string(c + 1), 'N', length, decimals, offset});
      offset += length;
    }
    std::vector<std::vector<std::string>> rows(1 + random() % 40);
    for (auto& row : rows) {
      for (const TestField& f : fields) {
        std::string cell;
        // From 0 to the full width, so a cell can be empty but never longer than its field, as
        // tableBytes requires.
        const std::size_t size = random() % (f.length + 1u);
        for (std::size_t k = 0; k < size; ++k) {
          cell += random() % 4 != 0 ? static_cast<char>('0' + random() % 10)
                                    : alphabet[random() % alphabet.size()];
        }
        row.push_back(cell);
      }
    }
    const std::string table = tableBytes(fields, rows);
    writeBytes("Matr1.dbf", table);
    ScanLimits limits;
    // From 0 up to one more than the table has, so the limits also cover scanning nothing and
    // asking for more than there is; the columns below do the same.
    limits.rows = static_cast<std::uint32_t>(random() % (rows.size() + 2));
    limits.columns = static_cast<std::uint32_t>(random() % (fields.size() + 2));
    const MatrixScan scan = scanMatrix(posixFileSystem(), "Matr1.dbf", limits);
    ASSERT_EQ(scan.state, MatrixScan::State::Read);
    std::uint64_t zeros = 0, empties = 0, negatives = 0;
    const std::size_t headerLength = 32 + 32 * fields.size() + 1;
    // Stops at the smaller of table and limit. With 5 rows and a limit of 6, five are counted;
    // with a limit of 0, none.
    for (std::size_t r = 0; r < rows.size() && r < limits.rows; ++r) {
      const char* record = table.data() + headerLength + r * offset;
      for (std::size_t c = 0; c < descs.size() && c < limits.columns; ++c) {
        const std::string_view text(record + descs[c].offset, descs[c].length);
        const double v = std::get<NumValue>(decodeField(descs[c], record)).asDouble();
        // Blanks are tested first because a blank cell decodes to 0 as well and would otherwise
        // count as a zero. A plain blank is enough to look for, as this alphabet has no tab.
        if (text.find_first_not_of(' ') == std::string_view::npos) {
          ++empties;
        } else if (v == 0.0) {
          ++zeros;
        } else if (v < 0.0) {
          ++negatives;
        }
      }
    }
    EXPECT_EQ(scan.zero.count, zeros) << "round " << round;
    EXPECT_EQ(scan.empty.count, empties) << "round " << round;
    EXPECT_EQ(scan.negative.count, negatives) << "round " << round;
  }
}

}  // namespace
}  // namespace zephranol
