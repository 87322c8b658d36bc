// The names the divergence phases use: files, slots, the matrices and their
// structure rows, and the layout of the divergence table.
#pragma once

#include <string>

namespace zephranol::divergence {

inline constexpr const char* kStructureFile = "temp.dbf";
inline constexpr const char* kStructureTable = "temp";
inline constexpr const char* kDivergenceFile = "iij.dbf";
inline constexpr const char* kDivergenceTable = "iij";
inline constexpr const char* kUpperFile = "post.dbf";
inline constexpr const char* kLowerFile = "ante.dbf";

// The divergence table, and the two matrices of the pair being computed.
inline constexpr long long kTableSlot = 1;
inline constexpr long long kMatrixCSlot = 2;  // table A: the matrix measured
inline constexpr long long kMatrixRSlot = 3;  // table B: the matrix measured against
// The triangle tables while they are filled.
inline constexpr long long kUpperSlot = 2;
inline constexpr long long kLowerSlot = 3;

// Every cell of the divergence table: numeric, 19 positions, 8 decimals.
inline constexpr const char* kCellType = "N";
inline constexpr int kCellLength = 19;
inline constexpr int kCellDecimals = 8;
// The stored divergence is in thousandths of a bit.
inline constexpr int kScale = 1000;

inline constexpr const char* kMatrixPrefix = "Matr";
inline constexpr const char* kQualifierField = "FIELD";

// Matr followed by n in decimal digits (the name of matrix n, without the
// table extension, and the FIELD_NAME of its structure row).
inline std::string matrixName(long long n) { return kMatrixPrefix + std::to_string(n); }

}  // namespace zephranol::divergence
