// Work done in a child process, so that a library that crashes or aborts in
// it (Graphviz's font libraries under a small address-space limit, say)
// cannot take the program with it, and that work which runs too long can be
// stopped. The child hands its result back through a pipe: a status byte,
// then the bytes (the result, or the message of a failure it saw itself);
// the parent reads them while it waits, and kills the child at the time
// limit.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace zephranol {

// What the child computes: the result, or nothing with `problem` set.
using ChildWork = std::function<std::optional<std::string>(std::string& problem)>;

// The work's result, computed in a child process; nothing with `problem`
// set when the work failed, the child ended without handing its result
// back (a signal: "... ended by signal 11 (Segmentation fault)"), or it ran
// past `limit` and was killed. What the child writes to standard error is
// dropped: the failure is the one line `problem` gives. `what` names the
// work in those lines ("the drawing").
std::optional<std::string> inChildProcess(const ChildWork& work, std::chrono::seconds limit,
                                          const std::string& what, std::string& problem);

}  // namespace zephranol
