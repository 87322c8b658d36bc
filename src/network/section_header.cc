// Finding a section header in a line of the network file.
#include "network/section_header.h"

#include "values/text_ops.h"

namespace zephranol {

bool holdsSectionHeader(std::string_view header, std::string_view line) {
  return containsText(upperCase(header), upperCase(line));
}

}  // namespace zephranol
