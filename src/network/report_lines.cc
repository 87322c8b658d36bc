// The lines of the two arc reports. Each line is the concatenation of its
// texts, built in place: a report has millions of them.
#include "network/report_lines.h"

#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

constexpr std::string_view kSeparator = " ";
// The minus sign goes in as text: the stored value keeps its sign.
constexpr std::string_view kNegatedSeparator = " -";
constexpr std::string_view kGreen = " c Green";
constexpr std::string_view kRed = " c Red";
constexpr std::string_view kRedDots = " p Dots c Red";

// The number's own text without its leading blanks.
void appendValueText(std::string& line, const NumValue& v) {
  constexpr int kShortText = 32;
  const int length = numberTextLength(v);
  if (length > kShortText) {
    line.append(trimLeftView(numberToText(v)));
    return;
  }
  char text[kShortText];
  numberToText(v, text);
  line.append(trimLeftView(std::string_view(text, static_cast<std::size_t>(length))));
}


}  // namespace

void appendDirectArcLine(std::string& line, const TransitionFields& t) {
  line.append(t.citing).append(kSeparator).append(t.cited).append(kSeparator);
  appendValueText(line, t.value);
  line.append(kGreen);
}

void appendRevisedArcLine(std::string& line, const TransitionFields& t) {
  line.append(t.citing).append(kSeparator).append(t.cited).append(kNegatedSeparator);
  appendValueText(line, t.value);
  line.append(kRedDots);
}

void appendFirstLegLine(std::string& line, const TransitionFields& t) {
  line.append(t.citing).append(kSeparator);
  appendValueText(line, t.via);
  line.append(kSeparator);
  appendValueText(line, t.firstLeg);
  line.append(kGreen);
}

void appendSecondLegLine(std::string& line, const TransitionFields& t) {
  appendValueText(line, t.via);
  line.append(kSeparator).append(t.cited).append(kSeparator);
  appendValueText(line, t.secondLeg);
  line.append(kRed);
}

void appendReplacedArcLine(std::string& line, const TransitionFields& t) {
  line.append(t.citing).append(kSeparator).append(t.cited).append(kNegatedSeparator);
  appendValueText(line, t.value);
}

}  // namespace zephranol
