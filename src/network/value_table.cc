// The value table and its lookups by record and field position.
#include "network/value_table.h"

#include <cctype>

#include "context/run_context.h"
#include "network/phase_fields.h"
#include "values/text_ops.h"

namespace zephranol {

namespace {

constexpr const char* kDiffusion = "D";
constexpr const char* kDiffusionTable = "post.dbf";
constexpr const char* kCodificationTable = "ante.dbf";
constexpr const char* kDirectionVariable = "VCODE";

// A name that an expression reads as a plain name, so that reading it means
// reading the field of that name.
bool isPlainName(const std::string& name) {
  if (name.empty()) return false;
  unsigned char first = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(first) && first != '_') return false;
  for (char c : name) {
    unsigned char b = static_cast<unsigned char>(c);
    if (!std::isalnum(b) && b != '_') return false;
  }
  return true;
}

}  // namespace

void openValueTable(RunContext& ctx, long long slot) {
  std::optional<Value> direction = readField(ctx, kDirectionVariable);
  if (!direction) return;
  const std::string* code = std::get_if<std::string>(&*direction);
  bool diffusion = code != nullptr && textEquals(*code, kDiffusion);
  ctx.tables.selectSlot(slot);
  ctx.tables.openTable(diffusion ? kDiffusionTable : kCodificationTable);
}

std::optional<Value> ValueLookup::read(long long record, long long position) {
  TableSlots& tables = ctx_.tables;
  tables.goTo(record);
  std::string name = tables.fieldName(position);
  int fields = tables.fieldCount();
  if (position >= 1 && position <= fields && isPlainName(name)) {
    if (resolved_.size() != static_cast<std::size_t>(fields) + 1) resolved_.assign(fields + 1, 0);
    int& field = resolved_[position];
    if (field == 0) field = tables.fieldIndex(name);
    if (field != 0) return tables.getField(field);
  }
  return readField(ctx_, name);
}

}  // namespace zephranol
