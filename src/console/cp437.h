// Code page 437: the glyph each byte shows on the screen, and the way back
// from a typed Unicode character to the byte it stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zephranol {

// The Unicode code point of the glyph of byte b (control bytes show their
// graphic glyphs; 0 shows as a space).
char32_t cp437Glyph(std::uint8_t b);

// Appends the UTF-8 encoding of code point c to out.
void appendUtf8(std::string& out, char32_t c);

// The byte whose glyph is c, for c at or above 0x80; nothing when code page
// 437 has no such character.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

}  // namespace zephranol
