// Inputs found in any capitals. Matrices and networks copied from systems
// whose file names ignore capitals arrive as MATR1.DBF or HISTCITE.NET; an
// input asked for as Matr1.dbf is then the one file of its folder whose
// name differs from that only in ASCII capitals. Two or more such files
// leave the name unfound, as no one of them is plainly the one meant.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/file_system.h"

namespace zephranol {

// How the name of a file to open is matched: exactly, or, when no file has
// that exact name, as the one file of its folder whose name differs from it
// only in ASCII capitals.
enum class NameMatch { Exact, AnyCapitals };

// The one entry of name's folder whose name differs from name's own part
// only in ASCII capitals, with the folder in front as in `name`; empty when
// there is none or more than one.
std::string nameInOtherCapitals(FileSystem& files, const std::string& name);

// The names found in other capitals (name asked for -> name found), kept
// so that an input opened again and again, a matrix read pair by pair,
// costs one folder listing rather than one per open. A name found is
// opened straight away for as long as it opens; once it is gone, its
// folder is listed afresh.
using FoundNames = std::map<std::string, std::string>;

// Opens `name` as FileSystem::open does; with NameMatch::AnyCapitals a name
// that no file has is tried once more as nameInOtherCapitals gives it (or
// as `found` remembers it, when given). A failure reports the errno of the
// last open tried.
std::unique_ptr<FileHandle> openMatching(FileSystem& files, const std::string& name,
                                         OpenMode mode, NameMatch match, int& err,
                                         FoundNames* found = nullptr);

}  // namespace zephranol
