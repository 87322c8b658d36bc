// The input files of the working folder by the names a run looks for:
// MatrN.dbf and histcite.net under their exact names, or else the one name
// of the folder that differs from it only in capitals.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace zephranol {

struct InputName {
  std::string exact;                  // the name a run asks for
  std::vector<std::string> variants;  // names of the folder equal to it but for capitals
  bool exactFound = false;

  // The name a run opens: the exact one, or the single variant.
  const std::string* used() const;
  bool ambiguous() const { return !exactFound && variants.size() > 1; }
  bool found() const { return used() != nullptr; }
};

struct FolderInputs {
  // By matrix number, every number that some name of the folder gives.
  std::map<long, InputName> matrices;
  // Names that look like matrices but that no run opens (Matr01.dbf).
  std::vector<std::string> strayMatrices;
  InputName network;
};

// Lists the working folder once.
FolderInputs findInputs(FileSystem& files);

// "Matr12.dbf".
std::string matrixFileName(long number);

inline constexpr char kNetworkFileName[] = "histcite.net";

}  // namespace zephranol
