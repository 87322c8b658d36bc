// Maps the platform's error numbers onto the DOS numbering that error
// messages show ("(DOS Error 2)" for a missing file, 32 for a file in use).
#pragma once

namespace zephranol {

// errno -> the code shown to the user; codes without a DOS counterpart are
// passed through unchanged.
unsigned dosErrorCode(int errnoValue);

}  // namespace zephranol
