// Fuzz target: the number parser and the renderer it feeds. Any text must
// parse without fault, and a parsed number must render into a field of any
// size without writing outside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephranol;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  NumValue n = textToNumber(text);
  (void)numberToText(n);
  for (int length : {1, 5, 10, 19}) {
    NumValue field = fieldTextToNumber(text, length, length > 10 ? 8 : 0);
    std::vector<char> out(static_cast<std::size_t>(length));
    (void)renderNumber(field, length, length > 10 ? 8 : 0, out.data());
  }
  return 0;
}
