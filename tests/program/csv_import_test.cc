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

TEST(CsvImport, TableNames) {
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
  for (bool failOpen : {true, false}) {
    SCOPED_TRACE(failOpen ? "create fails" : "write fails");
    testsupport::FaultyFileSystem files;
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
  }
  // Unhindered, the same file converts.
  testsupport::FaultyFileSystem files;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(convertCsvFiles(files, {csv}, false, out, err), 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(dir.file("Matr1.dbf")));
}

}  // namespace
}  // namespace zephranol
