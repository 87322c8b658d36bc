// Input text escaped and cut for a message.
#include "core/shown_input.h"

#include "core/grouped_count.h"

namespace zephranol {

std::string withControlBytesShown(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 24);
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be escaped
    // as control bytes; with it, UTF-8 text passes unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string shownInput(std::string_view text, std::size_t most) {
  if (text.size() <= most) return withControlBytesShown(text);
  // Cut before escaping, so the limit counts input bytes and no \xHH is split.
  return withControlBytesShown(text.substr(0, most)) + "... (" + groupedCount(text.size()) +
         " bytes)";
}

}  // namespace zephranol
