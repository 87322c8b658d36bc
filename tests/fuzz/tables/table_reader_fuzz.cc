// Fuzz target: the table reader. Any bytes, taken as a table file, must
// either open or give an error, never a fault or a read outside the data;
// every field of every record must decode; and opening, walking and closing
// must leave the bytes as they were.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "support/memory_file_system.h"
#include "tables/table_slots.h"

namespace {

using namespace zephranol;

using testsupport::MemoryFileSystem;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  std::string& bytes = files.files["fuzz.dbf"];
  bytes.assign(reinterpret_cast<const char*>(data), size);
  ErrorChannel errors;
  // Give up every error that allows it; end the run on the others.
  errors.installHandler([&errors](RunError& e) -> Value {
    if (!e.canDefault) errors.requestEnd(1);
    return false;
  });
  {
    TableSlots slots(errors, files);
    if (slots.openTable("fuzz.dbf")) {
      const int fields = slots.fieldCount();
      // Bounded walk: a huge declared table need not be read to the end.
      for (int n = 0; n < 64 && !slots.atEnd(); ++n) {
        for (int i = 1; i <= fields; ++i) (void)slots.getField(i);
        (void)slots.isDeleted();
        slots.skip(1);
      }
      slots.closeTable();
    }
  }
  if (bytes.size() != size || std::memcmp(bytes.data(), data, size) != 0) std::abort();
  return 0;
}
