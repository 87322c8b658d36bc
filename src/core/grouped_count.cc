// Counts with their thousands grouped.
#include "core/grouped_count.h"

namespace zephranol {

std::string groupedCount(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace zephranol
