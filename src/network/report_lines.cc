// The lines of the two arc reports.
#include "network/report_lines.h"

#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

constexpr const char* kSeparator = " ";
// The minus sign goes in as text: the stored value keeps its sign.
constexpr const char* kNegatedSeparator = " -";
constexpr const char* kGreen = " c Green";
constexpr const char* kRed = " c Red";
constexpr const char* kRedDots = " p Dots c Red";

std::string valueText(const NumValue& v) { return trimLeft(numberToText(v)); }

std::string joined(std::string_view a, std::string_view separator, std::string_view b) {
  return concatText(concatText(a, separator), b);
}

}  // namespace

std::string directArcLine(const TransitionFields& t) {
  std::string arc = joined(t.citing, kSeparator, t.cited);
  return concatText(joined(arc, kSeparator, valueText(t.value)), kGreen);
}

std::string revisedArcLine(const TransitionFields& t) {
  std::string arc = joined(t.citing, kSeparator, t.cited);
  return concatText(joined(arc, kNegatedSeparator, valueText(t.value)), kRedDots);
}

std::string firstLegLine(const TransitionFields& t) {
  std::string arc = joined(t.citing, kSeparator, valueText(t.via));
  return concatText(joined(arc, kSeparator, valueText(t.firstLeg)), kGreen);
}

std::string secondLegLine(const TransitionFields& t) {
  std::string arc = joined(valueText(t.via), kSeparator, t.cited);
  return concatText(joined(arc, kSeparator, valueText(t.secondLeg)), kRed);
}

std::string replacedArcLine(const TransitionFields& t) {
  std::string arc = joined(t.citing, kSeparator, t.cited);
  return joined(arc, kNegatedSeparator, valueText(t.value));
}

}  // namespace zephranol
