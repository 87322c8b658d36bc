// Web of Science's exports read into records: tags, continuation lines,
// lists one to a line, the tab-delimited form, and files that do not end.
#include "networkimport/wos_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "networkimport/citation_graph.h"
#include "networkimport/input_text.h"

namespace zephranol {
namespace {

// Runs the two Web of Science readers, their form checks and the UTF-16 converter over byte
// strings held in the code, so no export file is opened. kPlain ties two tests together: the first
// pins its fields to literal values, the second takes its first record as the expected result for
// a tab-delimited copy. A change to that record therefore has to be made in the tab string too.
// The last test feeds headers of the wrong form and records that break off, and compares whole
// error messages.
const std::string kPlain =
    "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\r\n"
    "VR 1.0\r\n"
    "PT J\r\n"
    "AU Thompson, E\r\n"
    "   Varela, FJ\r\n"
    "AF Thompson, Evan\r\n"
    "TI Radical embodiment: neural dynamics\r\n"
    "   and consciousness\r\n"
    "SO TRENDS IN COGNITIVE SCIENCES\r\n"
    "J9 TRENDS COGN SCI\r\n"
    "CR Varela FJ, 1991, EMBODIED MIND\r\n"
    "   \r\n"
    " Thompson E, 2001, J CONSCIOUSNESS STUD, V8, P1, DOI 10.1234/abc\r\n"
    "NR 2\r\n"
    "TC 812\r\n"
    "PY 2001\r\n"
    "VL 5\r\n"
    "BP 418\r\n"
    "DI 10.1016/S1364-6613(00)01750-2\r\n"
    "UT WOS:000171445100007\r\n"
    "ER\r\n"
    "\r\n"
    "PT B\r\n"
    "CA Group, Study\r\n"
    "TI No year here\r\n"
    "SO SOME BOOK SERIES\r\n"
    "UT WOS:000000000000002\r\n"
    "ER\r\n"
    "\r\n"
    "EF\r\n";

TEST(WosReader, PlainTextRecords) {
  ASSERT_TRUE(isWosPlainText(kPlain));
  const std::vector<ExportRecord> records = readWosPlainText(kPlain, "savedrecs.txt");
  ASSERT_EQ(records.size(), 2u);
  const ExportRecord& r = records[0];
  EXPECT_EQ(r.id, "WOS:000171445100007");
  EXPECT_EQ(r.firstAuthor.surname, "Thompson");
  EXPECT_EQ(r.firstAuthor.initials, "E");
  EXPECT_EQ(r.year, 2001);
  // The first record carries both SO and J9, and the abbreviated J9 title is the one kept.
  EXPECT_EQ(r.source, "TRENDS COGN SCI");
  EXPECT_EQ(r.volume, "5");
  EXPECT_EQ(r.page, "418");
  EXPECT_EQ(r.doi, "10.1016/S1364-6613(00)01750-2");
  EXPECT_EQ(r.title, "Radical embodiment: neural dynamics and consciousness");
  EXPECT_EQ(r.timesCited, 812);
  // Each continuation line under CR is an entry of its own, whereas under TI it is joined on with
  // one space. The line of blanks adds no empty entry, and an indent of one space counts as well
  // as three.
  EXPECT_EQ(r.references,
            (std::vector<std::string>{
                "Varela FJ, 1991, EMBODIED MIND",
                "Thompson E, 2001, J CONSCIOUSNESS STUD, V8, P1, DOI 10.1234/abc"}));
  // The second: a group author, no J9 (the source in its place), no year.
  EXPECT_EQ(records[1].firstAuthor.surname, "Group");
  EXPECT_EQ(records[1].source, "SOME BOOK SERIES");
  EXPECT_FALSE(records[1].year);
  EXPECT_FALSE(records[1].timesCited);
}

TEST(WosReader, TabDelimitedGivesTheSameRecord) {
  const std::string tab =
      "PT\tAU\tAF\tTI\tSO\tJ9\tCR\tNR\tTC\tPY\tVL\tBP\tDI\tUT\t\r\n"
      "J\tThompson, E; Varela, FJ\tThompson, Evan\tRadical embodiment: neural dynamics and "
      "consciousness\tTRENDS IN COGNITIVE SCIENCES\tTRENDS COGN SCI\tVarela FJ, 1991, EMBODIED "
      "MIND; Thompson E, 2001, J CONSCIOUSNESS STUD, V8, P1, DOI 10.1234/abc\t2\t812\t2001\t5\t"
      "418\t10.1016/S1364-6613(00)01750-2\tWOS:000171445100007\t\r\n";
  ASSERT_TRUE(isWosTabDelimited(tab));
  ASSERT_FALSE(isWosPlainText(tab));
  const auto plain = readWosPlainText(kPlain, "a.txt");
  // UTF-8 with a byte-order mark, and UTF-16 as Web of Science writes it
  // for Windows.
  std::string utf16 = "\xFF\xFE";
  // Each ASCII character becomes two bytes, low byte first, so 'P' gives 50 00. The skip drops the
  // three bytes of the UTF-8 mark, as FF FE already stands in front; it would also silently drop
  // any other non-ASCII text added to the tab string.
  for (char c : std::string("\xEF\xBB\xBF") + tab) {
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    utf16 += c;
    utf16 += '\0';
  }
  for (const std::string& bytes : {tab, "\xEF\xBB\xBF" + tab, utf8FromUtf16(utf16)}) {
    ASSERT_TRUE(isWosTabDelimited(bytes));
    const auto records = readWosTabDelimited(bytes, "a.txt");
    ASSERT_EQ(records.size(), 1u);
    const ExportRecord& r = records[0];
    EXPECT_EQ(r.id, plain[0].id);
    EXPECT_EQ(r.firstAuthor.surname, plain[0].firstAuthor.surname);
    EXPECT_EQ(r.year, plain[0].year);
    EXPECT_EQ(r.source, plain[0].source);
    EXPECT_EQ(r.volume, plain[0].volume);
    EXPECT_EQ(r.page, plain[0].page);
    EXPECT_EQ(r.doi, plain[0].doi);
    EXPECT_EQ(r.title, plain[0].title);
    EXPECT_EQ(r.timesCited, plain[0].timesCited);
    // The tab form holds all references in one cell parted by semicolons, yet must give the same
    // list as the lines under CR.
    EXPECT_EQ(r.references, plain[0].references);
  }
}

TEST(WosReader, UnicodeFromUtf16) {
  // "É" and a character beyond the basic plane (a surrogate pair), and a
  // lone surrogate.
  const std::string utf16("\xFF\xFE\xC9\x00\x3D\xD8\x00\xDE\x00\xD8", 10);
  // C9 00 is U+00C9, or C3 89. The units D83D DE00 combine to U+1F600, or F0 9F 98 80, and the
  // lone D800 becomes the replacement character EF BF BD. The length 10 is passed because the
  // bytes include zeros, at which a plain literal would end.
  EXPECT_EQ(utf8FromUtf16(utf16), "\xEF\xBB\xBF\xC3\x89\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(utf8FromUtf16("plain"), "plain");
}

TEST(WosReader, FormsAndRefusals) {
  EXPECT_FALSE(isWosPlainText("FN x\nPT J\n"));
  EXPECT_FALSE(isWosPlainText("PT J\nVR 1.0\n"));
  EXPECT_FALSE(isWosTabDelimited("PT\tAuthors\tTitle\n"));
  EXPECT_FALSE(isWosTabDelimited("PT\tAU\n"));
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"FN x\nVR 1.0\nPT J\nAU A, B\n", "a.txt: the record of line 3 does not end (no ER): is the "
                                         "file whole?"},
      {"FN x\nVR 1.0\nPT J\nAU A, B\nPT J\nER\n", "a.txt: line 5: a record starts (PT) before "
                                                  "the one of line 3 ends (ER)"},
      {"FN x\nVR 1.0\nPT J\nAU A, B\nnot a tag\nER\n",
       "a.txt: line 5: neither a tag nor a continuation line: 'not a tag'"},
  };
  for (const auto& c : cases) {
    try {
      readWosPlainText(c.bytes, "a.txt");
      // Reached only when the reader returns without throwing, which would otherwise let the case
      // pass unnoticed.
      ADD_FAILURE() << c.bytes;
    } catch (const NetworkInputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace zephranol
