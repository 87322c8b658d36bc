// How many threads the long computations (the divergence pairs, the revision
// search) use: one per core, or what the environment sets.
#pragma once

namespace zephranol {

// The environment variable that sets the number of threads (1 keeps all
// the work on the run thread).
inline constexpr const char* kThreadsVariable = "ZEPHRANOL_THREADS";

// The variable's value when it holds a whole number from 1 up (larger
// numbers are held to kMaxWorkerThreads), otherwise the number of cores the
// system reports (1 when it reports none).
unsigned workerThreadCount();

inline constexpr unsigned kMaxWorkerThreads = 256;

}  // namespace zephranol
