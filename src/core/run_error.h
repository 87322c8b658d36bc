// RunError: the record of one failure, built where the failure happens and
// handed to the one error handler through ErrorChannel. Also the table of
// generic codes with their descriptions and the message text the dialog and
// the Quit report show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"

namespace zephranol {

// Generic codes the program raises (the full table is in genericDescription).
namespace gen {
inline constexpr unsigned kArgument = 1;
inline constexpr unsigned kZeroDivisor = 5;
inline constexpr unsigned kSyntax = 7;
inline constexpr unsigned kVariableMissing = 14;
inline constexpr unsigned kAliasMissing = 15;
inline constexpr unsigned kIllegalAlias = 17;
inline constexpr unsigned kAliasInUse = 18;
inline constexpr unsigned kCreate = 20;
inline constexpr unsigned kOpen = 21;
inline constexpr unsigned kClose = 22;
inline constexpr unsigned kRead = 23;
inline constexpr unsigned kWrite = 24;
inline constexpr unsigned kCorruption = 32;
inline constexpr unsigned kDataType = 33;
inline constexpr unsigned kDataWidth = 34;
inline constexpr unsigned kWorkareaNotInUse = 35;
inline constexpr unsigned kExclusiveRequired = 37;
inline constexpr unsigned kWriteNotAllowed = 39;
}  // namespace gen

// Operating-system codes in the DOS numbering that the messages show.
namespace oscode {
inline constexpr unsigned kFileNotFound = 2;
inline constexpr unsigned kPathNotFound = 3;
inline constexpr unsigned kTooManyOpen = 4;
inline constexpr unsigned kAccessDenied = 5;
inline constexpr unsigned kInvalidHandle = 6;
inline constexpr unsigned kSharingViolation = 32;
}  // namespace oscode

struct RunError {
  Value cargo;
  std::vector<Value> args;
  bool canRetry = false;
  bool canSubstitute = false;
  bool canDefault = false;
  std::string description;  // empty: the generic description is used
  std::string fileName;
  unsigned genCode = 0;
  std::string operation;
  unsigned osCode = 0;
  unsigned severity = 2;
  unsigned subCode = 0;
  std::string subSystem;  // "BASE", "TERM", "DBFNTX", "SDF", "DBCMD"
  std::uint16_t tries = 0;
};

enum class ErrorAction { Retry, Default, Break };

// The description of a generic code; empty for the codes that have none.
std::string genericDescription(unsigned genCode);

// Builds a record with the generic description filled in.
RunError makeError(std::string subSystem, unsigned genCode, unsigned subCode,
                   std::string operation = {}, std::string fileName = {},
                   unsigned osCode = 0);

// "Error " + subsystem + "/" + subcode + two spaces + description, then
// ": " + file name or ": " + operation when not blank.
std::string formatErrorMessage(const RunError& e);

}  // namespace zephranol
