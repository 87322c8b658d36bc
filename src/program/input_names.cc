// Finding the inputs among the names of the working folder.
#include "program/input_names.h"

#include <algorithm>
#include <cctype>

namespace zephranol {

namespace {

// Matrix numbers beyond this are never asked for (the table format stops
// far below it), and keep the number in range.
constexpr long kLargestMatrixNumber = 99999999;

std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The number of a name that is "matr", digits, ".dbf" in any capitals;
// -1 for any other name, 0 for digits a run never writes (a leading zero).
long matrixNumberOf(const std::string& name) {
  const std::string lower = lowerCase(name);
  constexpr std::string_view kPrefix = "matr";
  constexpr std::string_view kSuffix = ".dbf";
  if (lower.size() <= kPrefix.size() + kSuffix.size() || !lower.starts_with(kPrefix) ||
      !lower.ends_with(kSuffix)) {
    return -1;
  }
  const std::string digits =
      lower.substr(kPrefix.size(), lower.size() - kPrefix.size() - kSuffix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  if (digits[0] == '0' || digits.size() > 8) return 0;
  const long n = std::stol(digits);
  return n <= kLargestMatrixNumber ? n : 0;
}

void addName(InputName& input, const std::string& name) {
  if (name == input.exact) {
    input.exactFound = true;
  } else {
    input.variants.push_back(name);
  }
}

}  // namespace

const std::string* InputName::used() const {
  if (exactFound) return &exact;
  if (variants.size() == 1) return &variants.front();
  return nullptr;
}

std::string matrixFileName(long number) { return "Matr" + std::to_string(number) + ".dbf"; }

FolderInputs findInputs(FileSystem& files) {
  FolderInputs inputs;
  inputs.network.exact = kNetworkFileName;
  std::vector<std::string> names = files.folderNames("");
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (lowerCase(name) == kNetworkFileName) {
      addName(inputs.network, name);
      continue;
    }
    const long number = matrixNumberOf(name);
    if (number < 0) continue;
    if (number == 0) {
      inputs.strayMatrices.push_back(name);
      continue;
    }
    InputName& input = inputs.matrices[number];
    input.exact = matrixFileName(number);
    addName(input, name);
  }
  return inputs;
}

}  // namespace zephranol
