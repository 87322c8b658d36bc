// The working folder held for the whole run: two runs in one folder would
// delete and rewrite each other's tables, each believing its own results
// complete. The hold is an advisory lock on the folder itself, so the
// folder gains no file, and the system lets it go when the process ends,
// however it ends.
#pragma once

namespace zephranol {

// Locks the working folder for the rest of the process, without waiting: 0
// when this process holds it now, EWOULDBLOCK when another run holds it, or
// the errno of a folder that cannot be locked at all (one that cannot be
// opened for reading, say), which a run may go on without.
int holdWorkingFolder();

// What a run refused for a held folder says on standard error, ended by a
// line break.
inline constexpr char kFolderHeldMessage[] =
    "Another run is working in this folder; it must end before a new run starts here.\n";

}  // namespace zephranol
