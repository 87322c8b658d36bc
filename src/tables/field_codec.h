// Field values in a record buffer: a value encoded into the text of its
// field, and a field's text decoded into a value. No file access and no
// error raising; the caller reports what went wrong.
#pragma once

#include "core/value.h"
#include "tables/table_format.h"

namespace zephranol {

enum class EncodeResult {
  Written,     // the field holds the value
  DoesNotFit,  // a number too wide for its N field: the field holds asterisks
  WrongKind,   // a value the field cannot take: the field is unchanged
};

// Encodes `value` into field `field` of the record at `record`. C fields take
// text (padded with spaces or cut), N and F fields take numbers.
EncodeResult encodeField(const FieldDesc& field, const Value& value, char* record);

// Decodes field `field` of the record at `record`.
Value decodeField(const FieldDesc& field, const char* record);
// Decodes the field at `position` (from 1) of `fields`; no value for a
// position outside them, as reading a field of a table gives.
Value decodeFieldAt(const std::vector<FieldDesc>& fields, int position, const char* record);

}  // namespace zephranol
