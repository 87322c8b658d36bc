// The working folder held for the whole run: two runs in one folder would
// delete and rewrite each other's tables, each believing its own results
// complete. The hold is an advisory lock on the folder itself, and a name
// of the folder's own (its device and inode) in the abstract socket
// namespace, which needs no read permission on it; the folder gains no
// file, and the system lets both go when the process ends, however it ends.
#pragma once

namespace zephranol {

// Locks the working folder for the rest of the process, without waiting: 0
// when this process holds it now, EWOULDBLOCK when another run holds it, or
// the errno of a folder that cannot be held either way, which a command
// refuses to work in (kFolderNotHeldMessage).
int holdWorkingFolder();

// What a command refused for a folder it cannot hold says before the
// system's reason.
inline constexpr char kFolderNotHeldMessage[] =
    "This folder cannot be held against a second run, so nothing is done here: ";

// What a run refused for a held folder says on standard error, ended by a
// line break.
inline constexpr char kFolderHeldMessage[] =
    "Another run is working in this folder; it must end before a new run starts here.\n";

}  // namespace zephranol
