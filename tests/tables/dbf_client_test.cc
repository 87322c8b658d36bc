// Tables written by the engine, read back by an independent reader
// (python3-dbfread): field names, types, lengths, decimals, values and
// deletion flags must come out as written.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "table_test_support.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// The python3 the build found, quoted for the shell.
const std::string kPython = std::string("'") + ZEPHRANOL_PYTHON + "'";

// Prints every field and every record (live ones, then deleted ones) of the
// table named on the command line.
constexpr const char* kReaderScript = R"(
import sys
from dbfread import DBF
table = DBF(sys.argv[1], load=True, raw=False)
for f in table.fields:
    print('FIELD', f.name, f.type, f.length, f.decimal_count)
for r in table.records:
    print('LIVE', [r[k] for k in r])
for r in table.deleted:
    print('DELETED', [r[k] for k in r])
)";

class DbfClient : public TableFixture {
 protected:
  // A nonzero status covers both a python3 that cannot run and a missing dbfread module, so the
  // tests skip rather than fail where the reader is not there.
  bool haveReader() {
    const std::string probe = kPython + " -c 'import dbfread' 2>/dev/null";
    return std::system(probe.c_str()) == 0;
  }
  // The script is written beside the table in the fixture's folder and run as a child process,
  // whose standard output comes back as one string. The table must be closed first, since the
  // other process sees only what has reached the file.
  std::string readWithClient(const std::string& table) {
    writeBytes(path("read.py"), kReaderScript);
    const std::string command = kPython + " " + path("read.py") + " " + path(table);
    std::string output;
    if (FILE* p = popen(command.c_str(), "r")) {
      std::array<char, 4096> buffer{};
      std::size_t n;
      while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) output.append(buffer.data(), n);
      // Closing the pipe waits for the child and yields its exit status. A Python exception makes
      // it nonzero, and the text read so far is then shown with the failure.
      EXPECT_EQ(pclose(p), 0) << output;
    }
    return output;
  }
};

TEST_F(DbfClient, ReadsAStructureTable) {
  if (!haveReader()) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_TRUE(slots.createStructureTable(path("temp")));
  slots.appendBlank();
  slots.putField(1, text("Matr1"));
  slots.putField(2, text("N"));
  slots.putField(3, integer(19));
  slots.putField(4, integer(8));
  slots.appendBlank();
  slots.putField(1, text("line"));
  slots.putField(2, text("c"));
  // Field 4 is left unset in this record, so its blank cell must come out as None, while the 8 of
  // the first record comes out as a number.
  slots.putField(3, integer(254));
  slots.closeTable();
  EXPECT_EQ(readWithClient("temp.dbf"),
            "FIELD FIELD_NAME C 10 0\n"
            "FIELD FIELD_TYPE C 1 0\n"
            "FIELD FIELD_LEN N 3 0\n"
            "FIELD FIELD_DEC N 3 0\n"
            "LIVE ['Matr1', 'N', 19, 8]\n"
            "LIVE ['line', 'c', 254, None]\n");
}

TEST_F(DbfClient, ReadsNumericFieldsWithAnAsteriskCell) {
  if (!haveReader()) GTEST_SKIP() << "python3-dbfread is not installed";
  createTable("iij", {field("MATR1", 'N', 19, 8), field("MATR2", 'N', 19, 8)});
  slots.appendBlank();
  slots.putField(1, NumValue::dbl(0, 10, 8));
  slots.putField(2, NumValue::dbl(188.72187554, 10, 8));
  slots.appendBlank();
  slots.putField(1, NumValue::dbl(-1.5, 10, 8));
  // Infinity has no digits that could fill the cell. The reader must give None for it and still
  // read the -1.5 beside it.
  slots.putField(2, NumValue::dbl(std::numeric_limits<double>::infinity(), 10, 8));
  slots.closeTable();
  EXPECT_EQ(readWithClient("iij.dbf"),
            "FIELD MATR1 N 19 8\n"
            "FIELD MATR2 N 19 8\n"
            "LIVE [0.0, 188.72187554]\n"
            "LIVE [-1.5, None]\n");
}

TEST_F(DbfClient, ReadsALongCharacterFieldAndADeletedRecord) {
  if (!haveReader()) GTEST_SKIP() << "python3-dbfread is not installed";
  createTable("line", {field("LINE", 'C', 254)});
  // This text fills the field to its last byte, so a length or record offset wrong by one would
  // show in the value read back.
  const std::string full(254, 'w');
  for (const std::string& s : {std::string("*Arcs"), full, std::string("gone")}) {
    slots.appendBlank();
    slots.putField(1, text(s));
  }
  // The deletion falls on the current record, the last one appended, so only 'gone' moves to the
  // reader's deleted list.
  slots.deleteRecord();
  slots.closeTable();
  EXPECT_EQ(readWithClient("line.dbf"),
            "FIELD LINE C 254 0\n"
            "LIVE ['*Arcs']\n"
            "LIVE ['" + full + "']\n"
            "DELETED ['gone']\n");
}

}  // namespace
}  // namespace zephranol
