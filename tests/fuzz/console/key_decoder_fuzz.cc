// Fuzz target: the key decoder over any bytes a terminal or a pipe may send.
// Decoding a stream key by key must always make progress and stay within the
// bytes; with no more bytes to come every start is a key; and a key once
// decided from the bytes that have arrived is the same key whatever follows
// them, so that how the bytes were split between reads never changes a key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

namespace {

using namespace zephranol;

// Longer inputs only repeat what these cover, and every start is checked
// against each of its prefixes up to the longest sequence worth checking.
constexpr std::size_t kMaxStream = 512;
constexpr std::size_t kMaxPrefix = 48;

bool sameKey(const DecodedKey& a, const DecodedKey& b) {
  return a.status == b.status && a.code == b.code && a.length == b.length &&
         a.mouseRow == b.mouseRow && a.mouseCol == b.mouseCol;
}

void checkKey(const DecodedKey& k, std::size_t available) {
  if (k.status != DecodeStatus::Key) return;
  if (k.length == 0 || k.length > available) std::abort();
}

void checkStart(std::string_view rest, bool utf8) {
  const DecodedKey whole = decodeKey(rest, false, utf8);
  checkKey(whole, rest.size());
  const DecodedKey last = decodeKey(rest, true, utf8);
  if (last.status != DecodeStatus::Key) std::abort();
  checkKey(last, rest.size());
  if (whole.status == DecodeStatus::Key && !sameKey(whole, last)) std::abort();

  for (std::size_t n = 1; n <= std::min(rest.size(), kMaxPrefix); ++n) {
    const std::string_view prefix = rest.substr(0, n);
    const DecodedKey early = decodeKey(prefix, false, utf8);
    checkKey(early, n);
    if (early.status == DecodeStatus::Key) {
      if (!sameKey(early, whole)) std::abort();
    } else {
      const DecodedKey cut = decodeKey(prefix, true, utf8);
      if (cut.status != DecodeStatus::Key) std::abort();
      checkKey(cut, n);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says whether the input is a terminal's UTF-8.
  const bool utf8 = (data[0] & 1) != 0;
  std::string_view stream(reinterpret_cast<const char*>(data + 1),
                          std::min(size - 1, kMaxStream));
  while (!stream.empty()) {
    checkStart(stream, utf8);
    const DecodedKey k = decodeKey(stream, true, utf8);
    stream.remove_prefix(k.length);
  }
  return 0;
}
