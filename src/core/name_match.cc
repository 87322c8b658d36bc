// Finding a file whose name differs from the name asked for only in capitals.
#include <cerrno>

#include "core/name_match.h"

namespace zephranol {

namespace {

// Opens a file by its exact name first; on ENOENT alone it tries the spelling remembered for that
// name, then lists the folder for a single entry that differs only in the case of A to Z.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameButForCapitals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string nameInOtherCapitals(FileSystem& files, const std::string& name) {
  const std::size_t slash = name.rfind('/');
  // The slash stays with the folder, so that folder + found is a whole path: "data/MATR1.DBF"
  // parts into "data/" and "MATR1.DBF".
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string own = name.substr(folder.size());
  if (own.empty()) return {};
  std::string found;
  int count = 0;
  for (const std::string& entry : files.folderNames(folder)) {
    if (entry == own || !sameButForCapitals(entry, own)) continue;
    found = entry;
    ++count;
  }
  // Two or more candidates (MATR1.DBF and matr1.dbf): none is the one meant.
  return count == 1 ? folder + found : std::string();
}

std::unique_ptr<FileHandle> openMatching(FileSystem& files, const std::string& name,
                                         OpenMode mode, NameMatch match, int& err,
                                         FoundNames* found) {
  std::unique_ptr<FileHandle> file = files.open(name, mode, err);
  // An error such as EWOULDBLOCK is returned as it is: the exact name exists, and another spelling
  // must not stand in for it.
  if (file || match != NameMatch::AnyCapitals || err != ENOENT) return file;
  if (found != nullptr) {
    if (auto known = found->find(name); known != found->end()) {
      file = files.open(known->second, mode, err);
      if (file || err != ENOENT) return file;
      // The remembered spelling has vanished too, so it is dropped and the folder listed afresh.
      found->erase(known);
    }
  }
  const std::string other = nameInOtherCapitals(files, name);
  if (other.empty()) {
    err = ENOENT;
    return nullptr;
  }
  // Stored before the open, so it stays even if that open fails; a later ENOENT removes it.
  if (found != nullptr) (*found)[name] = other;
  return files.open(other, mode, err);
}

}  // namespace zephranol
