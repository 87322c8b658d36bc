// Input text escaped and cut for a message.
#include "core/shown_input.h"

namespace zephranol {

namespace {

std::string grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

std::string shownInput(std::string_view text, std::size_t most) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t size = text.size();
  const bool cut = size > most;
  if (cut) text = text.substr(0, most);
  std::string out;
  out.reserve(text.size() + 24);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  if (cut) out += "... (" + grouped(size) + " bytes)";
  return out;
}

}  // namespace zephranol
