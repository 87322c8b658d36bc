// The settings a run takes from its environment, read once when the program
// starts and passed down from there: nothing else reads the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zephranol {

// The environment variables of the program's own settings.
inline constexpr const char* kThreadsVariable = "ZEPHRANOL_THREADS";
inline constexpr const char* kMatrixMemoryVariable = "ZEPHRANOL_MATRIX_MEMORY";
inline constexpr const char* kProgressVariable = "ZEPHRANOL_PROGRESS";

// The most threads a run uses, whatever it is asked for.
inline constexpr unsigned kMaxWorkerThreads = 256;

struct RunSettings {
  // The threads that compute, the run thread among them (1: the run thread
  // alone): ZEPHRANOL_THREADS when it holds a whole number from 1 up (held
  // to kMaxWorkerThreads), otherwise one per core.
  unsigned threads = 1;
  // The bytes of matrices the divergence may keep in memory, when
  // ZEPHRANOL_MATRIX_MEMORY holds a whole number; otherwise the machine and
  // the process limits decide.
  std::optional<std::uint64_t> matrixMemory;
  // ZEPHRANOL_PROGRESS=0 asks for no progress line.
  bool progressLine = true;
  // TERM, empty when unset.
  std::string term;
  // NO_COLOR set to anything but the empty text asks for no colours.
  bool colours = true;
  // The terminal takes UTF-8 unless the locale (LC_ALL, LC_CTYPE, LANG, the
  // first one set) names another character set.
  bool utf8Locale = true;

  static RunSettings fromEnvironment();
};

// The thread count a ZEPHRANOL_THREADS text asks for, or nothing when it
// is not a whole number from 1 up.
std::optional<unsigned> threadsFromText(const char* text);

}  // namespace zephranol
