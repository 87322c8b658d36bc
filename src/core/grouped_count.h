// A count as messages and reports write it: the digits in groups of three,
// parted by commas (1988 gives "1,988"), the way the check, the converter,
// the drawing's caption and the progress line all say their sizes.
#pragma once

#include <cstdint>
#include <string>

namespace zephranol {

std::string groupedCount(std::uint64_t n);

}  // namespace zephranol
