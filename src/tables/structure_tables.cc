// Structure-description tables: the empty four-field description table, and
// a new table built from the field descriptions held in one.
#include <algorithm>
#include <cmath>
#include <optional>

#include "tables/dbcmd_errors.h"
#include "tables/structure_tables.h"
#include "tables/table.h"
#include "tables/table_files.h"
#include "tables/table_slots.h"

namespace zephranol {

namespace {

// Creates an empty table with four fixed fields for describing other tables, and builds a new
// table from the records of such a description. The second path opens the description in the
// current slot, copies its records into plain values, closes it, and only then checks the values
// and creates the table. Both paths close the slot's table first and judge success by whether a
// table is open at the end.
constexpr std::size_t kMaxDescribedNameLength = 63;
constexpr std::uint32_t kMaxNumericLength = 255;
constexpr std::uint32_t kLongCharacterStep = 256;
constexpr std::uint32_t kLogicalLength = 1;
constexpr std::uint32_t kDateLength = 8;
constexpr std::uint8_t kMaxDecimals = 255;
constexpr const char* kCreateOperation = "CREATETABLEFROMSTRUCTURE";

const std::vector<FieldDesc>& structureFields() {
  static const std::vector<FieldDesc> fields = {
      {kFieldNameField, 'C', 10, 0, 0},
      {kFieldTypeField, 'C', 1, 0, 0},
      {kFieldLenField, 'N', 3, 0, 0},
      {kFieldDecField, 'N', 3, 0, 0},
  };
  return fields;
}

// One record of a structure-description table, as read.
struct FieldDescription {
  std::string name;
  char type = ' ';
  std::uint32_t length = 0;
  std::uint32_t decimals = 0;
};

// Truncates and clamps into 32 bits: 12.9 gives 12, a negative number gives 0, and a value too
// large gives the maximum. The test is written as !(d > 0) so that NaN also gives 0 instead of
// reaching the cast. A value that is not a number counts as 0.
std::uint32_t lengthOf(const Value& v) {
  const auto* n = std::get_if<NumValue>(&v);
  if (n == nullptr) return 0;
  const double d = std::trunc(n->asDouble());
  if (!(d > 0)) return 0;
  return d >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(d);
}

std::string textOf(const Value& v) {
  const auto* t = std::get_if<std::string>(&v);
  return t == nullptr ? std::string() : *t;
}

char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Why a list of descriptions gives no field list.
enum class FieldListFault { None, EmptyName, BadArgument };

// Appends as it goes, so after a fault the list holds the fields before the bad description and
// must not be used.
FieldListFault buildFieldList(const std::vector<FieldDescription>& descriptions,
                              std::vector<FieldDesc>& fields) {
  for (const FieldDescription& d : descriptions) {
    FieldDesc f;
    f.name = normaliseFieldName(d.name);
    // The cut comes after normalising, so the limit applies to the name as it will be stored.
    if (f.name.size() > kMaxDescribedNameLength) f.name.resize(kMaxDescribedNameLength);
    if (f.name.empty()) return FieldListFault::EmptyName;
    f.type = d.type;
    switch (d.type) {
      case 'C':
        f.length = d.length;
        break;
      case 'N':
      case 'F':
        if (d.length > kMaxNumericLength) return FieldListFault::BadArgument;
        f.length = d.length;
        // Clamped before the cast, which would otherwise wrap: 300 decimals become 255, not 44.
        f.decimals = static_cast<std::uint8_t>(std::min<std::uint32_t>(d.decimals, kMaxDecimals));
        break;
      // Logical and date fields have one fixed length each, so the described length and decimals
      // are ignored.
      case 'L':
        f.length = kLogicalLength;
        break;
      case 'D':
        f.length = kDateLength;
        break;
      default:
        return FieldListFault::BadArgument;
    }
    fields.push_back(std::move(f));
  }
  return FieldListFault::None;
}

}  // namespace

bool TableSlots::createStructureTable(const std::string& fileName) {
  const Operation op(*this, "CREATESTRUCTURETABLE", Needs::Nothing);
  if (!op) return false;
  closeTable();
  createTable(fileName, structureFields(), AfterCreate::KeepOpen);
  return currentTable() != nullptr;
}

bool TableSlots::createTableFromStructure(const std::string& fileName,
                                          const std::string& structureFileName) {
  const Operation op(*this, kCreateOperation, Needs::Nothing);
  if (!op) return false;
  closeTable();
  // The structure file is a passing source: opened without a slot name.
  holder(current_) =
      openTableFile(errors_, files_, withDefaultExtension(structureFileName, ".dbf"));
  if (Table* source = currentTable()) source->goTop();

  std::vector<FieldDescription> descriptions;
  // The positions are looked up once, before the walk, since they hold for every record of the
  // same table.
  const int nameField = fieldIndex(kFieldNameField);
  const int typeField = fieldIndex(kFieldTypeField);
  const int lengthField = fieldIndex(kFieldLenField);
  const int decimalsField = fieldIndex(kFieldDecField);
  forEachRecord([&] {
    FieldDescription d;
    d.name = textOf(getField(nameField));
    const std::string type = textOf(getField(typeField));
    // An empty type becomes a space, which buildFieldList refuses as a bad argument.
    d.type = type.empty() ? ' ' : upperLetter(type[0]);
    d.length = lengthOf(getField(lengthField));
    d.decimals = lengthOf(getField(decimalsField));
    descriptions.push_back(std::move(d));
  });
  closeTable();
  // If the run is ending, the descriptions may be incomplete, and no table is built from them.
  if (errors_.endRequested()) return false;

  for (FieldDescription& d : descriptions) {
    // The description's length field is three characters wide, so a longer character field carries
    // multiples of 256 in its decimals: length 44 with decimals 1 means 44 + 256 = 300. The
    // decimals are then cleared, as they have been counted into the length.
    if (d.type == 'C' && d.decimals != 0) {
      d.length += d.decimals * kLongCharacterStep;
      d.decimals = 0;
    }
  }
  std::vector<FieldDesc> fields;
  // An empty name ends the operation with false alone, while a bad type or length also raises the
  // argument error.
  switch (buildFieldList(descriptions, fields)) {
    case FieldListFault::EmptyName:
      return false;
    case FieldListFault::BadArgument: {
      RunError e = makeError(dbcmd::kLabel, gen::kArgument, dbcmd::kArgument, kCreateOperation);
      errors_.raiseError(e);
      return false;
    }
    case FieldListFault::None:
      break;
  }
  createTable(fileName, fields, AfterCreate::KeepOpen);
  return currentTable() != nullptr;
}

}  // namespace zephranol
