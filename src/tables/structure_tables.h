// The fields of a structure-description table: one record per field of the
// table it describes, giving that field's name, type, length and decimals.
#pragma once

namespace zephranol {

inline constexpr const char* kFieldNameField = "FIELD_NAME";
inline constexpr const char* kFieldTypeField = "FIELD_TYPE";
inline constexpr const char* kFieldLenField = "FIELD_LEN";
inline constexpr const char* kFieldDecField = "FIELD_DEC";

}  // namespace zephranol
