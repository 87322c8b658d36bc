// Table: one open table file and its record cursor.
#pragma once

#include <memory>

#include "tables/active_order.h"

namespace zephranol {

class Table {
 public:
  std::unique_ptr<ActiveOrder> order;
};

}  // namespace zephranol
