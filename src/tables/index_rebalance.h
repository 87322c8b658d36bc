// Evening out two neighbouring pages of the index tree by rotating keys
// through their separator in the parent page. The bulk load leaves only the
// pages on the rightmost path short, and this is what fills them.
#pragma once

#include <cstddef>

#include "tables/index_page.h"

namespace zephranol {

// left and right are the children of parent's slots separator and
// separator + 1. Afterwards left holds floor((cL + cR + 1) / 2) keys and right
// the rest; right's slot-c child never changes. Returns false when the pages
// were already even and nothing changed.
bool rebalanceSiblings(IndexPage& parent, std::size_t separator, IndexPage& left,
                       IndexPage& right);

}  // namespace zephranol
