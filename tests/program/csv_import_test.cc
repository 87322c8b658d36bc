// CSV files made into tables: the table's name, and a write that fails
// half-way leaving nothing behind.
#include "program/csv_import.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"

namespace zephranol {
namespace {

// Converts small CSV files in a scratch directory and checks the exit status, the text on both
// streams and which files exist afterwards. The file system is handed in, so a test can make the
// creation or the writing of a table fail at a chosen point. Notes about header rows and row names
// go to the output stream and leave the status at 0, while a failed table gives 1 and a message on
// the error stream.
TEST(CsvImport, TableNames) {
  // Only the last ending of the last path part is replaced. In a.b/Matr3 the dot belongs to the
  // directory, so .dbf is appended, and Matr4.tar.csv loses just its .csv.
  const std::pair<const char*, const char*> cases[] = {
      {"Matr1.csv", "Matr1.dbf"},
      {"data/MATR2.CSV", "data/MATR2.dbf"},
      {"a.b/Matr3", "a.b/Matr3.dbf"},
      {"Matr4.tar.csv", "Matr4.tar.dbf"},
      {"Matr5.dbf", "Matr5.dbf"},  // refused: it would replace itself
  };
  for (auto [csv, table] : cases) EXPECT_EQ(tableNameFor(csv), table) << csv;
}

TEST(CsvImport, AFailedWriteLeavesNoTable) {
  testsupport::ScratchDir dir;
  const std::string csv = dir.file("Matr1.csv");
  std::ofstream(csv) << "a,b\n1,2\n3,4\n";
  // Each round builds a fresh file system, so the failures set for one do not carry over to the
  // other.
  for (bool failOpen : {true, false}) {
    SCOPED_TRACE(failOpen ? "create fails" : "write fails");
    testsupport::FaultyFileSystem files;
    files.target = ".dbf";  // the table's, not the CSV file's
    if (failOpen) {
      files.failOpens = 1;
    } else {
      files.writesBeforeFailure = 0;
      files.failAppends = 1;
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(convertCsvFiles(files, {csv}, false, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Matr1.dbf: Error DBFNTX/"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir.file("Matr1.dbf")));
    // The partly written file has to be gone too, not just the finished table.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Matr1.dbf.part")));
  }
  // Unhindered, the same file converts.
  testsupport::FaultyFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(convertCsvFiles(files, {csv}, false, out, err), 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(dir.file("Matr1.dbf")));
}

// Header rows held against the first file's: the same names in another
// order, fewer columns, and the same row again.
TEST(CsvImport, HeaderRowsThatDifferAreNoted) {
  testsupport::ScratchDir dir;
  // In Matr2 two positions differ from Matr1: the first is spelled out and the second counted as 1
  // more. Matr3 passes without a note because letter case is ignored and its column of names,
  // paper, is left out of the comparison. Matr4 is reported by its count, 2 against 3.
  const struct {
    const char* name;
    const char* text;
    const char* note;  // "" for none
  } files[] = {
      {"Matr1.csv", "JASIS,SCIM,JDOC\n1,2,3\n", ""},
      {"Matr2.csv", "SCIM,JASIS,JDOC\n1,2,3\n",
       "Matr2.csv, note: its header row differs from Matr1.csv's: column SCIM stands where "
       "Matr1.csv has JASIS (and 1 more column differs); a run takes the columns by position, "
       "not by name, so put them in the same order in every file\n"},
      {"Matr3.csv", "paper,jasis,scim,jdoc\nP1,1,2,3\n", ""},
      {"Matr4.csv", "JASIS,SCIM\n1,2\n",
       "Matr4.csv, note: its header row differs from Matr1.csv's: 2 columns of numbers where "
       "Matr1.csv has 3; a run takes the columns by position, not by name, so put them in the "
       "same order in every file\n"},
  };
  std::vector<std::string> names;
  for (const auto& f : files) {
    std::ofstream(dir.file(f.name)) << f.text;
    names.push_back(dir.file(f.name));
  }
  testsupport::FaultyFileSystem fs;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(convertCsvFiles(fs, names, false, out, err), 0) << err.str();
  for (const auto& f : files) {
    const std::string note = std::string(f.note);
    if (note.empty()) {
      EXPECT_EQ(out.str().find(dir.file(f.name) + ", note"), std::string::npos) << out.str();
    } else {
      std::string expected = note;
      // The notes name the files as they were given.
      for (const char* n : {"Matr1.csv", "Matr2.csv", "Matr4.csv"}) {
        // The search resumes behind the inserted path. That path itself ends in the short name, so
        // searching again from the same place would find it each time and never finish.
        for (std::size_t at = expected.find(n); at != std::string::npos;
             at = expected.find(n, at + dir.file(n).size())) {
          expected.replace(at, std::string(n).size(), dir.file(n));
        }
      }
      EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
    }
  }
}

TEST(CsvImport, AddOneAndRowNamesAreSaid) {
  testsupport::ScratchDir dir;
  const std::string csv = dir.file("Matr1.csv");
  std::ofstream(csv) << "year,a\n1990,0\n";
  testsupport::FaultyFileSystem fs;
  std::ostringstream out;
  std::ostringstream err;
  // The last argument asks for one to be added to every value, which the closing line of the
  // output then has to say.
  EXPECT_EQ(convertCsvFiles(fs, {csv}, false, out, err, true), 0) << err.str();
  EXPECT_NE(out.str().find(csv + ", note: column 1 (\"year\") is headed like row names"),
            std::string::npos)
      << out.str();
  // The year column holds numbers, so it is noted but still becomes a field, which makes two.
  EXPECT_NE(out.str().find(dir.file("Matr1.dbf") + ": 1 records of 2 numeric fields, from " +
                           csv + ", every value plus one (--add-one)\n"),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace zephranol
