// Taking an arc line apart and putting it together with its value.
#include "network/arc_line.h"

#include <algorithm>

#include "values/number_text.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {
constexpr const char* kSpace = " ";
constexpr char kTab = '\t';
}  // namespace

ArcLineParts splitArcLine(std::string_view line) {
  std::int32_t space = findText(kSpace, line);
  ArcLineParts parts;
  // In "12 345" the space is at 3, so citing takes 2 characters and cited starts at 4; position 0,
  // for no space, makes the length -1 and the start 1.
  parts.citing = substring(line, 1, space - 1);
  parts.cited = trimRight(substring(line, space + 1));
  return parts;
}

ArcLineParts arcNodeTexts(std::string_view line) {
  std::string tidy(line);
  std::replace(tidy.begin(), tidy.end(), kTab, kSpace[0]);
  // A line of blanks only has no such position; npos as the count then erases the whole string.
  tidy.erase(0, tidy.find_first_not_of(kSpace[0]));
  return splitArcLine(tidy);
}

std::string weightedArcLine(const ArcLineParts& parts, const NumValue& value) {
  std::string line = concatText(concatText(parts.citing, kSpace), parts.cited);
  return concatText(concatText(line, kSpace), trimLeft(numberToText(value)));
}

}  // namespace zephranol
