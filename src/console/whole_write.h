// Writing bytes to the terminal or a stream whole: a terminal takes them in
// pieces, and one in non-blocking mode says "again" until it has room.
#pragma once

#include <string_view>

namespace zephranol {

// False when the descriptor takes no more bytes (a closed terminal or pipe).
bool writeWhole(int fd, std::string_view bytes);

}  // namespace zephranol
