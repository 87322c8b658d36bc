// Header, descriptor and layout codecs of the table file.
#include "tables/table_format.h"

#include <algorithm>
#include <ctime>

#include "core/end_mark.h"
#include "tables/little_endian.h"
#include "values/char_classes.h"

namespace zephranol {

namespace {

// Converts between the bytes of a table file's header and descriptors and the structures the
// engine uses, and works out the sizes that depend on them. For a new table, offsets and lengths
// come from the field list and are then encoded; for an existing one, the stored header length
// decides how many descriptor slots there are, and decoding them gives fields, offsets and record
// length. Both directions start field offsets at 1, because byte 0 of a record is its deletion
// flag. The functions keep no state between calls.
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kDateOffset = 1;
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kRecordLengthOffset = 10;
constexpr std::size_t kIndexFlagOffset = 28;
constexpr int kYearBase = 1900;
constexpr std::uint8_t kLowBits = 0xFF;

constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;
constexpr std::uint32_t kByteRange = 256;
constexpr std::uint32_t kLogicalLength = 1;
constexpr std::uint32_t kDateLength = 8;

void putDate(HeaderBytes& header, const CalendarDate& date) {
  // Only the low 8 bits fit: 2024 is stored as 124, and 2160, which is 260 years on, as 4.
  header[kDateOffset] = static_cast<std::uint8_t>((date.year - kYearBase) & kLowBits);
  header[kDateOffset + 1] = static_cast<std::uint8_t>(date.month);
  header[kDateOffset + 2] = static_cast<std::uint8_t>(date.day);
}


}  // namespace

CalendarDate todayDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, hence the two corrections.
  return {local.tm_year + kYearBase, local.tm_mon + 1, local.tm_mday};
}

std::uint32_t headerLengthFor(std::size_t fieldCount) {
  // The 2 covers the terminator and the zero byte; the end mark lies beyond the header. Three
  // fields give 32 + 96 + 2 = 130.
  return static_cast<std::uint32_t>(kHeaderSize + kDescriptorSize * fieldCount + 2);
}

std::uint64_t recordLengthFor(std::span<const FieldDesc> fields) {
  // Summed in 64 bits so that a very long list cannot wrap round and slip under the caller's limit
  // check.
  std::uint64_t length = 1;
  for (const FieldDesc& f : fields) length += f.length;
  return length;
}

void assignOffsets(std::vector<FieldDesc>& fields) {
  std::uint32_t offset = 1;
  for (FieldDesc& f : fields) {
    // Fields of length 10 and 5 get offsets 1 and 11.
    f.offset = offset;
    offset += f.length;
  }
}

HeaderBytes newHeader(const CalendarDate& date, std::uint32_t headerLength,
                      std::uint32_t recordLength) {
  HeaderBytes header{};
  refreshHeader(header, date, 0, headerLength, recordLength);
  return header;
}

void refreshHeader(HeaderBytes& header, const CalendarDate& date, std::uint32_t recordCount,
                   std::uint32_t headerLength, std::uint32_t recordLength) {
  header[kVersionOffset] = kVersionWithoutMemo;
  putDate(header, date);
  storeLe32(&header[kCountOffset], recordCount);
  storeLe16(&header[kHeaderLengthOffset], headerLength);
  storeLe16(&header[kRecordLengthOffset], recordLength);
  header[kIndexFlagOffset] &= 1;
}

std::uint32_t storedHeaderLength(const HeaderBytes& header) {
  return loadLe16(&header[kHeaderLengthOffset]);
}

// Accepting a version does not accept its field types: a type letter that decodeDescriptors does
// not know still fails there.
bool isAcceptedVersion(std::uint8_t version) {
  switch (version) {
    case 0x03: case 0x07: case 0x83: case 0x87:  // without and with memo
    case 0x30: case 0x31: case 0x32:              // the later family
    case 0xE5: case 0xF5:                         // other memo formats
    case 0x06: case 0x86: case 0xE6: case 0xF6:   // encrypted variants
      return true;
    default:
      return false;
  }
}

std::vector<std::uint8_t> encodeDescriptors(std::span<const FieldDesc> fields) {
  // The zero fill supplies the name padding and the reserved bytes, so the loop writes only what
  // differs. The 3 extra bytes are for the closing marks.
  std::vector<std::uint8_t> bytes(kDescriptorSize * fields.size() + 3, 0);
  std::uint8_t* at = bytes.data();
  for (const FieldDesc& f : fields) {
    const std::size_t n = std::min(f.name.size(), kMaxStoredNameLength);
    for (std::size_t i = 0; i < n; ++i) {
      char c = f.name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      at[i] = static_cast<std::uint8_t>(c);
    }
    at[kTypeOffset] = static_cast<std::uint8_t>(f.type);
    if (f.type == 'C') {
      // A length above 255 is split over two bytes: 300 is stored as 44 and 1.
      at[kLengthOffset] = static_cast<std::uint8_t>(f.length % kByteRange);
      at[kDecimalsOffset] = static_cast<std::uint8_t>(f.length / kByteRange);
    } else {
      at[kLengthOffset] = static_cast<std::uint8_t>(f.length);
      at[kDecimalsOffset] = f.decimals;
    }
    at += kDescriptorSize;
  }
  // at now stands just past the last descriptor, or at the start of the block when there are no
  // fields.
  at[0] = kHeaderTerminator;
  at[1] = 0;
  at[2] = static_cast<std::uint8_t>(kEndMark);
  return bytes;
}

std::size_t descriptorSlotCount(std::uint32_t headerLength) {
  // The test keeps the unsigned subtraction from wrapping. The division drops the closing bytes:
  // (130 - 32) / 32 = 3.
  return headerLength < kHeaderSize ? 0 : (headerLength - kHeaderSize) / kDescriptorSize;
}

DecodedLayout decodeDescriptors(std::span<const std::uint8_t> slots) {
  DecodedLayout layout;
  const std::size_t count = slots.size() / kDescriptorSize;
  std::uint32_t offset = 1;
  for (std::size_t s = 0; s < count; ++s) {
    const std::uint8_t* d = slots.data() + s * kDescriptorSize;
    // Slots after the terminator are ignored; without a terminator the whole block is decoded.
    if (d[0] == kHeaderTerminator) break;
    std::string raw;
    for (std::size_t i = 0; i < kMaxStoredNameLength && d[i] != 0; ++i) {
      raw.push_back(static_cast<char>(d[i]));
    }
    FieldDesc f;
    f.name = normaliseFieldName(raw);
    if (f.name.empty()) {
      // On a fault, fields holds only those decoded so far and recordLength is still 1, so callers
      // must look at fault first.
      layout.fault = LayoutFault::EmptyName;
      return layout;
    }
    f.type = static_cast<char>(d[kTypeOffset]);
    const std::uint8_t length = d[kLengthOffset];
    const std::uint8_t decimals = d[kDecimalsOffset];
    switch (f.type) {
      case 'C':
        // Puts the two halves together again: 44 + 256 * 1 = 300.
        f.length = length + kByteRange * decimals;
        break;
      case 'N':
      case 'F':
        f.length = length;
        f.decimals = decimals;
        break;
      case 'L':
        f.length = kLogicalLength;
        break;
      case 'D':
        // Stored lengths 3 and 4 are kept; anything else is taken as 8, whatever the byte says.
        f.length = (length == 3 || length == 4) ? length : kDateLength;
        break;
      default:
        layout.fault = LayoutFault::UnknownType;
        return layout;
    }
    f.offset = offset;
    offset += f.length;
    layout.fields.push_back(std::move(f));
  }
  // Having started at 1, the next free offset is also the record length: fields of 10 and 5 give
  // 16.
  layout.recordLength = offset;
  return layout;
}

std::uint32_t recordCountFor(std::uint64_t fileSize, std::uint32_t headerLength,
                             std::uint32_t recordLength) {
  // Guards both the unsigned subtraction and the division below.
  if (fileSize <= headerLength || recordLength == 0) return 0;
  // Division drops a partial record and the end mark: with a header of 130 and records of 16,
  // sizes 178 and 179 both give 3.
  const std::uint64_t count = (fileSize - headerLength) / recordLength;
  return count > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(count);
}

std::string normaliseFieldName(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && isTextBlank(name[start])) ++start;
  // The scan stops at start, so a name of nothing but blanks comes out empty.
  std::size_t end = name.size();
  while (end > start && name[end - 1] == ' ') --end;
  std::string result(name.substr(start, end - start));
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace zephranol
