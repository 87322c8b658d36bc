// Writing the key of the historiograph as an HTML-like table.
#include "program/historiograph_key.h"

#include <algorithm>

#include "console/label_text.h"

namespace zephranol {

namespace {

// Builds the key as one string of nested tables: caption, run, legend of arc values, reading hint
// and table of papers. Small helpers wrap text in font, row and swatch markup and insert it
// unescaped, so text from the plan and the scale goes through htmlEscaped before it reaches them.
// The flags in KeyContents decide which legend rows appear, and its row count shapes the table of
// papers.
constexpr int kSwatchWidth = 34;
constexpr char kRevisedColour[] = "red";

// The size is cut to whole points, and the COLOR attribute is left out when no colour is given.
std::string font(double size, std::string_view body, std::string_view colour = {}) {
  std::string out = "<FONT POINT-SIZE=\"" + std::to_string(static_cast<int>(size)) + "\"";
  if (!colour.empty()) out += " COLOR=\"" + std::string(colour) + "\"";
  return out + ">" + std::string(body) + "</FONT>";
}

std::string line(std::string_view body) {
  return "<TR><TD ALIGN=\"LEFT\" BALIGN=\"LEFT\">" + std::string(body) + "</TD></TR>";
}

// A sample of an arc's stroke: a bar as high as the stroke is wide.
std::string swatch(const std::string& colour, double width) {
  // Rounds to the nearest whole point but never below 1, so thin strokes still show: 1.5 gives 2,
  // 0.3 gives 1.
  const int height = std::max(1, static_cast<int>(width + 0.5));
  return "<TD FIXEDSIZE=\"TRUE\" WIDTH=\"" + std::to_string(kSwatchWidth) + "\" HEIGHT=\"" +
         std::to_string(height) + "\" BGCOLOR=\"" + colour + "\"></TD>";
}

// The papers in `columns` columns of `rows` rows, down each column first;
// one table, so that the rows of all columns line up.
std::string papersTable(const Historiograph& plan, std::size_t rows) {
  // Rounded up, so a part-filled last column counts: 10 papers in 4 rows need 3 columns. The
  // caller must pass at least one row, as this divides by it.
  const std::size_t columns = (plan.papers.size() + rows - 1) / rows;
  std::string out = "<TABLE BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"1\">";
  for (std::size_t r = 0; r < rows; ++r) {
    out += "<TR>";
    for (std::size_t c = 0; c < columns; ++c) {
      // HTML rows are written across while papers run down: with 4 rows, row 1 of column 2 holds
      // index 9.
      const std::size_t i = c * rows + r;
      if (i >= plan.papers.size()) {
        // Two empty cells stand for the missing number and label, so that every row has the same
        // number of cells.
        out += "<TD></TD><TD></TD>";
        continue;
      }
      const DrawnPaper& p = plan.papers[i];
      // The label is cut before it is escaped; the other way round, an entity such as &amp; would
      // count as five characters and could be split.
      out += "<TD ALIGN=\"RIGHT\">" + font(kKeyFontSize, "<B>" + std::to_string(p.number) + "</B>") +
             "</TD><TD ALIGN=\"LEFT\">" + font(kKeyFontSize, htmlEscaped(tableLabel(p.label))) +
             "</TD>";
    }
    out += "</TR>";
  }
  return out + "</TABLE>";
}

}  // namespace

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all 0x80
  // or above and match none of these cases.
  for (char c : xmlSafeUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\t': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

std::string tableLabel(std::string_view label) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    // A byte that is not a continuation byte starts a character.
    if ((static_cast<unsigned char>(label[i]) & 0xC0) == 0x80) continue;
    // At the first byte of character 65, i is the length in bytes of the 64 before it, so the cut
    // never falls inside a character. A label of exactly 64 is returned whole.
    if (++characters > kTableLabelLength) return std::string(label.substr(0, i)) + "\u2026";
  }
  return std::string(label);
}

std::string keyLabel(const Historiograph& plan, const ValueScale& scale, const KeyContents& what) {
  std::string out = "<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"2\">";
  out += line(font(kCaptionFontSize, "<B>" + htmlEscaped(plan.caption) + "</B>"));
  out += line(font(kKeyFontSize, "Values: " + htmlEscaped(plan.run)));
  out += line(font(kKeyFontSize, "Value on each arc, in thousandths of a bit (the divergence):"));
  out += "<TR><TD ALIGN=\"LEFT\"><TABLE BORDER=\"0\" CELLSPACING=\"2\" CELLPADDING=\"1\">";
  for (const ValueClass& c : scale.classes) {
    out += "<TR>" + swatch(c.colour, c.width) + "<TD ALIGN=\"LEFT\">" +
           font(kKeyFontSize, htmlEscaped(c.text)) + "</TD></TR>";
  }
  if (what.valuelessArcs) {
    out += "<TR>" + swatch(kNoValueColour, 1) + "<TD ALIGN=\"LEFT\">" +
           font(kKeyFontSize, "no value (the run wrote asterisks)") + "</TD></TR>";
  }
  // revisedSolid counts only together with revisedArcs; alone it adds no row.
  if (what.revisedArcs && what.revisedSolid) {
    out += "<TR>" + swatch(kRevisedColour, 1.5) + "<TD ALIGN=\"LEFT\">" +
           font(kKeyFontSize, "red: revised, a path via another paper has the smaller value "
                              "(which paper: on hover)") +
           "</TD></TR>";
  } else if (what.revisedArcs) {
    // A swatch is a filled bar and cannot show a dotted stroke, so red middle dots stand in its
    // cell.
    out += "<TR><TD>" + font(kKeyFontSize, "<B>\u00b7 \u00b7 \u00b7 \u00b7</B>", kRevisedColour) +
           "</TD><TD ALIGN=\"LEFT\">" +
           font(kKeyFontSize,
                std::string("red, dotted: revised, a path via paper k (\u201cvia k\u201d) has the "
                            "smaller value") +
                    (what.viaTextsLeftOut ? "; \u201cvia k\u201d on hover where the text had no room"
                                          : "")) +
           "</TD></TR>";
  }
  out += "</TABLE></TD></TR>";
  out += line(font(kKeyFontSize, "Arrows point from the citing paper to the cited one. "
                                 "Hover over a paper or an arc for its label and values."));
  // With no papers the minimum below would be 0 rows, and papersTable would divide by zero.
  if (!plan.papers.empty()) {
    // A tableRows of 0 is raised to 1, and one above the number of papers is lowered to it, which
    // avoids blank rows.
    const std::size_t rows = std::min(plan.papers.size(), std::max<std::size_t>(1, what.tableRows));
    out += "<TR><TD ALIGN=\"LEFT\">" + papersTable(plan, rows) + "</TD></TR>";
  }
  return out + "</TABLE>";
}

}  // namespace zephranol
