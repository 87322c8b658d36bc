// Opening an existing table file and creating a new one, with the errors of
// each step raised where they happen, and the file-name rules the table
// operations share.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/error_channel.h"
#include "core/file_system.h"
#include "core/name_match.h"
#include "tables/table.h"

namespace zephranol {

// The name with `extension` (".dbf", ".txt", ...) appended when its file
// name part has none.
std::string withDefaultExtension(const std::string& name, std::string_view extension);

// The slot name a file name gives: the name part (no directory, after the
// last colon, no extension), in capitals, trailing spaces cut, at most 63
// characters.
std::string slotNameFor(std::string_view fileName);

// Opens `fileName` (extension already applied, matched as `match` says,
// with the names `found` remembers) exclusively for reading and writing, or
// for reading alone when the file may not be written (the table is then
// read-only), and reads its layout. Raises the open, read and corruption
// errors, naming fileName, with their choices; nullptr when the open failed.
std::unique_ptr<Table> openTableFile(ErrorChannel& errors, FileSystem& files,
                                     const std::string& fileName,
                                     NameMatch match = NameMatch::Exact,
                                     FoundNames* found = nullptr);

// Creates `fileName` (extension already applied) with `fields`, replacing any
// file of that name, and returns it open, empty, at its end position.
// Raises the create, limit and write errors; nullptr when it failed.
std::unique_ptr<Table> createTableFile(ErrorChannel& errors, FileSystem& files,
                                       const std::string& fileName,
                                       std::span<const FieldDesc> fields);

}  // namespace zephranol
