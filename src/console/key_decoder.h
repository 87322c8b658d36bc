// Turning input bytes into key codes. A pure function over the bytes that
// have arrived: it never reads the input itself, so a reader collects bytes,
// asks for a key, and on "need more" either waits a little for the rest of a
// sequence or, when no more can come in time, asks again with final set.
//
// Sequences understood: CR, LF and CR LF (Enter), 0x7F and 0x08 (Backspace),
// Tab, 0x03 (the break key), a lone ESC, ESC [ A/B/C/D (arrows), ESC [ Z
// (Shift+Tab), ESC O A/B/C/D, ESC [ n ~ and ESC O P..S (function and editing
// keys), ESC c / ESC C (Alt+C), other ESC x (Alt combinations), the SGR mouse
// report ESC [ < b ; x ; y M/m and the older ESC [ M b x y, and the
// terminal's cursor-position report ESC [ row ; col R, which is not a key
// (key::kCursorReport) however late it comes.
#pragma once

#include <cstddef>
#include <string_view>

namespace zephranol {

enum class DecodeStatus { Key, NeedMore };

struct DecodedKey {
  DecodeStatus status = DecodeStatus::NeedMore;
  int code = 0;           // the key code (key_codes.h)
  std::size_t length = 0;  // bytes the key took
  int mouseRow = -1;      // for key::kMousePress: the cell, from 0
  int mouseCol = -1;
};

// Decodes the first key of bytes (not empty). final: no more bytes will
// arrive in time, so an incomplete sequence is taken as what it starts with.
// utf8: the input is UTF-8 text (a terminal) rather than single bytes.
DecodedKey decodeKey(std::string_view bytes, bool final, bool utf8);

}  // namespace zephranol
