// Table, cursor side: moves (in record order or along the active order),
// the lazy record read, fields, appending and deletion.
#include <cstring>

#include "core/run_error.h"
#include "tables/dbfntx_errors.h"
#include "tables/field_codec.h"
#include "tables/table.h"

namespace zephranol {

// Moves the cursor by record number or along the active order, and puts off reading a record until
// something needs its bytes. Moves go through moveTo or goToEnd: moveTo commits the pending record
// and marks the buffer stale, and loadRecord fills it on demand. Field writes and deletion change
// record_ in memory and set changed_, so commitRecord has to run before the cursor leaves a
// record. Appending builds the new record in the buffer without reading anything.
void Table::goToEnd() {
  recordNumber_ = recordCount_ + 1;
  atEnd_ = true;
  atBeginning_ = true;
  std::memset(record_.data(), ' ', record_.size());
  // The blank buffer counts as loaded, so reading a field at the end decodes spaces instead of
  // reading past the last record.
  bufferValid_ = true;
  found_ = false;
}

void Table::moveTo(long long n) {
  commitRecord();
  found_ = false;
  // With 5 records, 1 to 5 are real positions; 0, negative numbers and 6 or more land at the end
  // position, numbered 6.
  if (n >= 1 && n <= static_cast<long long>(recordCount_)) {
    recordNumber_ = static_cast<std::uint32_t>(n);
    atEnd_ = false;
    atBeginning_ = false;
    bufferValid_ = false;
  } else {
    goToEnd();
  }
}

void Table::goTop() {
  if (order) {
    commitRecord();
    const std::uint32_t first = order->first();
    if (first == 0) {
      goToEnd();
    } else {
      moveTo(first);
    }
    return;
  }
  moveTo(1);
}

void Table::goTo(long long n) {
  // The order's entry belongs to the old position; forgetting it makes the next stepInOrder seek
  // again.
  if (order) order->forgetCurrent();
  // Going to the record the cursor stands on, unchanged, keeps its buffer:
  // reading it again would give the same bytes. A lookup that reads field
  // after field of one wide record goes to it before each.
  const bool sameRecord = bufferValid_ && !changed_ && !atEnd_ && n == recordNumber_;
  moveTo(n);
  // moveTo has just cleared the flag, which is why sameRecord is worked out before the call.
  if (sameRecord) bufferValid_ = true;
}

void Table::skip(long long n) {
  if (n == 0) {
    commitRecord();
    // skip(0) stays put but makes the next access read the record afresh; at the end the blank
    // buffer must remain.
    if (!atEnd_) bufferValid_ = false;
    return;
  }
  if (order) {
    stepInOrder(n);
  } else {
    stepForward(n);
  }
}

void Table::stepForward(long long n) {
  // Widened first, so a negative n cannot wrap the unsigned number: from 3, a skip of -5 gives -2,
  // hence the end position.
  moveTo(static_cast<long long>(recordNumber_) + n);
}

void Table::stepInOrder(long long n) {
  commitRecord();
  found_ = false;
  if (atEnd_) return;
  if (!order->hasCurrent()) {
    // The cursor was moved by record number: find its entry again from the
    // key of the record it stands on.
    const Value key = order->keyFunction()();
    // Evaluating the key can end the run, so this is checked before the key is used.
    if (errors_.endRequested()) return;
    order->seek(key, recordNumber_);
  }
  for (long long i = 0; i < n; ++i) {
    const std::uint32_t next = order->next();
    if (next == 0) {
      goToEnd();
      return;
    }
    // Passing over records reads none of them through the buffer; only the one finally used is
    // loaded.
    moveTo(next);
  }
}

bool Table::loadRecord() {
  if (bufferValid_) return true;
  IoStatus s = cache_.read(recordNumber_, recordCount_, record_.data());
  if (!s.ok()) {
    // bufferValid_ stays false, so a later access tries the read again.
    raiseReadError(s);
    return false;
  }
  bufferValid_ = true;
  return true;
}

const char* Table::currentRecord() { return loadRecord() ? record_.data() : nullptr; }

Value Table::getField(int position) {
  if (position < 1 || position > static_cast<int>(fields_.size())) return NoValue{};
  if (!loadRecord()) return NoValue{};
  return decodeFieldAt(fields_, position, record_.data());
}

void Table::putField(int position, const Value& value) {
  if (position < 1 || position > static_cast<int>(fields_.size())) return;
  if (atEnd_) return;
  if (!loadRecord()) return;
  const FieldDesc& field = fields_[position - 1];
  switch (encodeField(field, value, record_.data())) {
    case EncodeResult::Written:
      changed_ = true;
      return;
    case EncodeResult::DoesNotFit: {
      // Marked changed even though an error follows; WrongKind below leaves the flag as it was.
      changed_ = true;
      RunError e = makeError(dbfntx::kLabel, gen::kDataWidth, dbfntx::kDataWidth, field.name);
      e.canDefault = true;
      errors_.raiseError(e);
      return;
    }
    case EncodeResult::WrongKind: {
      RunError e = makeError(dbfntx::kLabel, gen::kDataType, dbfntx::kDataType, field.name);
      e.canDefault = true;
      errors_.raiseError(e);
      return;
    }
  }
}

void Table::putFieldBytes(int position, const char* bytes) {
  if (position < 1 || position > static_cast<int>(fields_.size())) return;
  if (atEnd_) return;
  if (!loadRecord()) return;
  const FieldDesc& field = fields_[position - 1];
  // Copies field.length bytes and looks for no terminator, so the caller must supply at least that
  // many.
  std::memcpy(record_.data() + field.offset, bytes, field.length);
  changed_ = true;
}

void Table::appendBlank() {
  commitRecord();
  ++recordCount_;
  recordNumber_ = recordCount_;
  std::memset(record_.data(), ' ', record_.size());
  // The new record exists only in the buffer so far, so it must not be read from the file.
  bufferValid_ = true;
  changed_ = true;
  appended_ = true;
  atEnd_ = false;
  atBeginning_ = false;
  found_ = false;
  headerStale_ = true;
  if (order) order->forgetCurrent();
}

void Table::appendRaw(const char* bytes) {
  appendBlank();
  std::memcpy(record_.data(), bytes, recordLength_);
}

void Table::appendFieldBytes(const char* fieldBytes) {
  appendBlank();
  // Byte 0 keeps the live flag that appendBlank put there; fieldBytes starts with the first field.
  std::memcpy(record_.data() + 1, fieldBytes, recordLength_ - 1);
}

void Table::deleteRecord() {
  if (atEnd_) return;
  if (!loadRecord()) return;
  record_[0] = kDeletedFlag;
  changed_ = true;
}

bool Table::isDeleted() {
  if (atEnd_) return false;
  if (!loadRecord()) return false;
  return record_[0] == kDeletedFlag;
}

}  // namespace zephranol
