// The bytes of a table file: pure codecs for the file header, the field
// descriptors and the record, with no file access. The engine above them
// (Table) does the reading and writing.
//
// File layout (integers little-endian, unsigned):
//
//   OFFSET          SIZE    CONTENT
//   0               32      file header (below)
//   32              32 * F  one field descriptor per field, in field order
//   32 + 32 * F     1       header terminator 0x0D
//   33 + 32 * F     1       0x00
//   H               R * N   the N records, R bytes each, no separators
//   H + R * N       1       end-of-file marker 0x1A
//
// File header:
//
//   OFFSET  SIZE  CONTENT
//   0       1     version byte, written as 0x03
//   1       3     date of the last header write: year - 1900 (low 8 bits),
//                 month, day
//   4       4     record count N (not trusted when reading: the file size
//                 decides)
//   8       2     header length H (honoured when reading)
//   10      2     record length R (recomputed from the descriptors)
//   12      16    reserved, kept as read
//   28      1     index flag: only its lowest bit is kept
//   29      3     reserved, kept as read
//
// Field descriptor:
//
//   OFFSET  SIZE  CONTENT
//   0       11    name in capitals, NUL-padded; byte 10 always NUL
//   11      1     type letter
//   12      4     0
//   16      1     length (C: length modulo 256)
//   17      1     decimals (C: length divided by 256)
//   18      14    0
//
// Record: byte 0 is the deletion flag (space live, "*" deleted), then the
// field texts, each exactly as long as its field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zephranol {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kFieldNameBytes = 11;
inline constexpr std::size_t kMaxStoredNameLength = 10;
inline constexpr std::uint8_t kHeaderTerminator = 0x0D;
inline constexpr std::uint8_t kVersionWithoutMemo = 0x03;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr std::uint32_t kMaxRecordLength = 65535;
// 32 * F + 1 may not exceed this: at most 2046 fields.
inline constexpr std::uint32_t kMaxDescriptorBytes = 65502;
inline constexpr std::size_t kMaxFieldCount = (kMaxDescriptorBytes - 1) / kDescriptorSize;

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

struct FieldDesc {
  std::string name;      // capitals, at most 10 characters, no padding
  char type = 'C';       // C, N, F, L or D
  std::uint32_t length = 0;
  std::uint8_t decimals = 0;
  std::uint32_t offset = 0;  // position of the first byte within the record
};

struct CalendarDate {
  int year = 1900;
  int month = 1;
  int day = 1;
};

// The local calendar date now.
CalendarDate todayDate();

// Header length and record length a list of fields needs.
std::uint32_t headerLengthFor(std::size_t fieldCount);
// 1 + the sum of the field lengths, which may exceed kMaxRecordLength.
std::uint64_t recordLengthFor(std::span<const FieldDesc> fields);

// Fills in the offsets of the fields, the first at 1.
void assignOffsets(std::vector<FieldDesc>& fields);

// The header of a new table: version 0x03, the date, no records, zeros.
HeaderBytes newHeader(const CalendarDate& date, std::uint32_t headerLength,
                      std::uint32_t recordLength);

// Brings a header up to date before it is written back: version 0x03, the
// date, count, header and record length; of byte 28 only the lowest bit
// stays; the reserved bytes keep what they held.
void refreshHeader(HeaderBytes& header, const CalendarDate& date, std::uint32_t recordCount,
                   std::uint32_t headerLength, std::uint32_t recordLength);

std::uint32_t storedHeaderLength(const HeaderBytes& header);
bool isAcceptedVersion(std::uint8_t version);

// The descriptors, 0x0D, 0x00 and 0x1A of a new table, in one block.
std::vector<std::uint8_t> encodeDescriptors(std::span<const FieldDesc> fields);

// Why a table's layout could not be taken from its descriptors.
enum class LayoutFault { None, EmptyName, UnknownType };

struct DecodedLayout {
  std::vector<FieldDesc> fields;
  std::uint32_t recordLength = 1;
  LayoutFault fault = LayoutFault::None;
};

// The number of 32-byte descriptor slots a stored header length leaves room
// for.
std::size_t descriptorSlotCount(std::uint32_t headerLength);

// Decodes the descriptor slots read from offset 32 (a whole number of
// 32-byte slots): the fields up to the first slot that starts with 0x0D.
DecodedLayout decodeDescriptors(std::span<const std::uint8_t> slots);

// The record count a file size gives.
std::uint32_t recordCountFor(std::uint64_t fileSize, std::uint32_t headerLength,
                             std::uint32_t recordLength);

// Normalises a field name as the descriptors and lookups use it: leading
// blanks (space, tab, CR, LF) skipped, trailing spaces cut, letters in
// capitals.
std::string normaliseFieldName(std::string_view name);

}  // namespace zephranol
