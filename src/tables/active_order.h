// ActiveOrder: an ordering of a table's records that the cursor follows while
// it is active (the ordering index). The table's cursor operations ask it for
// the first entry and the next one; after a jump by record number (goTo) the
// current entry is unknown, and the table finds it again through seek with
// the key of the record it stands on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/value.h"

namespace zephranol {

class ActiveOrder {
 public:
  virtual ~ActiveOrder() = default;

  // The record number of the first entry (it becomes current), or 0 when the
  // order holds no entry.
  virtual std::uint32_t first() = 0;
  // Advances from the current entry; the record number of the entry reached
  // (it becomes current), or 0 past the last entry.
  virtual std::uint32_t next() = 0;
  // Whether the current entry is known.
  virtual bool hasCurrent() const = 0;
  // Forgets the current entry (the cursor was moved by record number).
  virtual void forgetCurrent() = 0;
  // Makes the entry with this key value and record number current.
  virtual void seek(const Value& key, std::uint32_t recordNumber) = 0;

  // The key function: evaluated with the table's slot current and the cursor
  // on the record whose key is wanted.
  virtual const std::function<Value()>& keyFunction() const = 0;
  virtual const std::string& fileName() const = 0;

  // Closes the index file (the order is dropped or the table closed).
  virtual void close() = 0;
};

}  // namespace zephranol
