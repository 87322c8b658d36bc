// Loading a text file line by line into a table of one C 254 field.
#include "support/case_names.h"
#include "table_test_support.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

class TextLineImport : public TableFixture {
 protected:
  // Loads `content` into a fresh line table and returns the LINE texts.
  std::vector<std::string> load(const std::string& content) {
    // The name carries its extension here because a bare name is opened as .txt, as the
    // missing-file test shows with histcite.
    writeBytes(path("input.net"), content);
    // KeepOpen leaves the new table in the current slot, where appendTextLines puts its records. A
    // second load in one test creates the same table again, and records of the first must not show
    // up in its result.
    slots.createTable(path("line"), {field("LINE", 'C', 254)}, AfterCreate::KeepOpen);
    EXPECT_TRUE(slots.appendTextLines(path("input.net")));
    std::vector<std::string> lines;
    // The callback reads field 1, counted from one, of the record the walk stands on. textOf turns
    // a value of another type into a marker text, so a wrong type shows as a mismatch.
    slots.forEachRecord([&] { lines.push_back(textOf(slots.getField(1))); });
    return lines;
  }
  // Needs a text of at most 254 bytes. The subtraction is unsigned, so a longer one would wrap to
  // a huge count and make std::string throw. The line "a" gets 253 blanks.
  static std::string padded(const std::string& s) { return s + std::string(254 - s.size(), ' '); }
};

struct ImportCase {
  const char* what;
  std::string content;
  std::vector<std::string> lines;  // before padding to 254
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.what; }

class LineWindows : public TextLineImport, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(LineWindows, GiveOneRecordPerLine) {
  const ImportCase& c = GetParam();
  std::vector<std::string> expected;
  for (const std::string& l : c.lines) expected.push_back(padded(l));
  EXPECT_EQ(load(c.content), expected) << c.what;
  EXPECT_TRUE(handler.raised.empty());
}

std::string chars(std::size_t n, char c = 'x') { return std::string(n, c); }

// Lengths are chosen around the 254-byte field and a read window of 258 bytes. With 257 characters
// before CR LF, the CR is byte 258 and the LF opens the next window; with 258 + 257 characters the
// CR is byte 516, the last of the second window. Text beyond 254 is dropped up to the line end and
// does not start another record. The end mark \x1A disappears as the last byte of the file but
// stays inside a line. Its literal is split before "b" because b is a hex digit and would join the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Files, LineWindows,
    ::testing::Values(
        ImportCase{"three lines", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        ImportCase{"no last line end", "a\r\nb\r\nc", {"a", "b", "c"}},
        ImportCase{"line end then end mark", "a\r\nb\r\n\x1A", {"a", "b"}},
        ImportCase{"empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        ImportCase{"empty file", "", {}},
        ImportCase{"only an end mark", "\x1A", {}},
        ImportCase{"end mark inside stays", "a\x1A" "b\r\n", {"a\x1A" "b"}},
        ImportCase{"lone CR, tab and NUL stay, LF ends",
                   std::string("a\rb\nc\td\0e\r\n", 11), {"a\rb", std::string("c\td\0e", 5)}},
        ImportCase{"254 characters", chars(254) + "\r\nnext\r\n", {chars(254), "next"}},
        ImportCase{"255 characters", chars(254) + "y\r\nnext\r\n", {chars(254), "next"}},
        ImportCase{"256 characters", chars(254) + "yy\r\nnext\r\n", {chars(254), "next"}},
        ImportCase{"300 characters", chars(254) + chars(46, 'y') + "\r\nnext\r\n",
                   {chars(254), "next"}},
        ImportCase{"line end split across windows", chars(257) + "\r\nnext",
                   {chars(254), "next"}},
        ImportCase{"long last line", chars(600), {chars(254)}},
        ImportCase{"long line then line end at the end", chars(600) + "\r\n", {chars(254)}},
        ImportCase{"long line then line end and end mark", chars(600) + "\r\n\x1A",
                   {chars(254)}},
        // LF line ends, as Unix tools write them, and CR LF and LF mixed.
        ImportCase{"LF ends", "a\nb\nc\n", {"a", "b", "c"}},
        ImportCase{"LF ends, no last one", "a\nb\nc", {"a", "b", "c"}},
        ImportCase{"LF ends then end mark", "a\nb\n\x1A", {"a", "b"}},
        ImportCase{"LF empty lines", "\na\n\n\nb\n", {"", "a", "", "", "b"}},
        ImportCase{"a single LF", "\n", {""}},
        ImportCase{"mixed ends", "a\r\nb\nc\r\n\nd", {"a", "b", "c", "", "d"}},
        ImportCase{"CR CR LF keeps one CR", "a\r\r\nb\r\n", {"a\r", "b"}},
        ImportCase{"LF CR starts the next line with CR", "a\n\rb\n", {"a", "\rb"}},
        ImportCase{"lone CR at the end of the file", "a\nb\r", {"a", "b\r"}},
        ImportCase{"lone CR then end mark", "a\r\x1A", {"a\r"}},
        ImportCase{"254 characters, LF", chars(254) + "\nnext\n", {chars(254), "next"}},
        ImportCase{"255 characters, LF", chars(254) + "y\nnext\n", {chars(254), "next"}},
        ImportCase{"256 characters, LF", chars(254) + "yy\nnext\n", {chars(254), "next"}},
        ImportCase{"257 characters, LF last in the window", chars(257) + "\nnext",
                   {chars(254), "next"}},
        ImportCase{"258 characters, LF in the next window", chars(258) + "\nnext",
                   {chars(254), "next"}},
        ImportCase{"253 characters and a CR, CR LF", chars(253) + "\r\r\nnext",
                   {chars(253) + "\r", "next"}},
        ImportCase{"CR LF last in the window", chars(256) + "\r\nnext", {chars(254), "next"}},
        ImportCase{"lone CR last in the window", chars(257) + "\ryy\nnext",
                   {chars(254), "next"}},
        ImportCase{"CR LF split across later windows", chars(258 + 257) + "\r\nnext\r\n",
                   {chars(254), "next"}},
        ImportCase{"LF first in a later window", chars(2 * 258) + "\nnext",
                   {chars(254), "next"}},
        ImportCase{"long line, final LF", chars(600) + "\n", {chars(254)}},
        ImportCase{"long line, final LF and end mark", chars(600) + "\n\x1A", {chars(254)}}),
    [](const auto& info) { return testsupport::wordsName(info.param.what); });

TEST_F(TextLineImport, LineFeedFilesGiveTheRecordsOfTheirCrLfForm) {
  std::string lf;
  std::string crlf;
  for (int i = 0; i < 3000; ++i) {
    // The run of x goes from 0 to 299, so lines fall on both sides of the 254-byte limit and line
    // ends land at many different offsets.
    const std::string line = std::to_string(i) + " " + std::string(i % 300, 'x');
    lf += line + "\n";
    crlf += line + "\r\n";
  }
  const std::vector<std::string> lines = load(lf);
  ASSERT_EQ(lines.size(), 3000u);
  // 2999 % 300 is 299, so the line has 5 + 299 = 304 bytes; the cut at 254 leaves the five of
  // "2999 " and 249 times x.
  EXPECT_EQ(lines[2999], padded("2999 " + std::string(254 - 5, 'x')));
  EXPECT_EQ(load(crlf), lines);
}

TEST_F(TextLineImport, ManyLinesKeepTheirOrderAndTheCurrentSlot) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += std::to_string(i) + " " + std::to_string(i + 1) + "\r\n";
  const std::vector<std::string> lines = load(content);
  ASSERT_EQ(lines.size(), 5000u);
  EXPECT_EQ(lines[4999], padded("4999 5000"));
  EXPECT_EQ(slots.currentSlot(), 1);
}

TEST_F(TextLineImport, MissingFileOffersRetryAndDefault) {
  // The table must be open first; otherwise the unused slot would be reported instead of the file.
  slots.createTable(path("line"), {field("LINE", 'C', 254)}, AfterCreate::KeepOpen);
  EXPECT_FALSE(slots.appendTextLines(path("histcite")));
  ASSERT_EQ(handler.raised.size(), 1u);
  const RunError& e = handler.raised[0];
  EXPECT_EQ(formatErrorMessage(e), "Error SDF/1001  Open error: " + path("histcite.txt"));
  // 2 is ENOENT, the system's code for a missing file.
  EXPECT_EQ(e.osCode, 2u);
  EXPECT_TRUE(e.canRetry && e.canDefault);
  EXPECT_EQ(slots.lastRecord(), 0u);
}

TEST_F(TextLineImport, EmptySlotReadsNothing) {
  // The text file exists, so the error can come only from the slot, which has no table.
  writeBytes(path("input.txt"), "a\r\n");
  EXPECT_FALSE(slots.appendTextLines(path("input")));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]),
            "Error DBCMD/2001  Workarea not in use: APPENDTEXTLINES");
}

TEST_F(TextLineImport, TextFileIsNotChangedOrLocked) {
  const std::string content = "a\r\nb\r\n";
  writeBytes(path("input.net"), content);
  int err = 0;
  // The handle lives until the test returns, so the import runs while the file is held in
  // ExclusiveReadWrite mode and must still succeed.
  auto holder = posixFileSystem().open(path("input.net"), OpenMode::ExclusiveReadWrite, err);
  ASSERT_TRUE(holder);
  slots.createTable(path("line"), {field("LINE", 'C', 254)}, AfterCreate::KeepOpen);
  EXPECT_TRUE(slots.appendTextLines(path("input.net")));
  EXPECT_EQ(slots.lastRecord(), 2u);
  EXPECT_EQ(readBytes(path("input.net")), content);
}

}  // namespace
}  // namespace zephranol
