// Reading the run's settings from the environment.
#include "core/run_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace zephranol {

namespace {

std::optional<std::uint64_t> bytesFromText(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    // Tested before multiplying, so value * 10 + digit cannot wrap: after 1844674407370955161 a
    // digit 5 still fits, exactly UINT64_MAX, and a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool localeIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset and the next is tried; the first non-empty one decides
    // alone, so LC_ALL=C gives false whatever LANG holds.
    if (v == nullptr || *v == '\0') continue;
    std::string s(v);
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
  }
  return true;
}

}  // namespace

std::optional<unsigned> threadsFromText(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  unsigned long value = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Capping at every digit keeps the next step from overflowing however long the text is: "999"
    // goes 9, 99, 256.
    value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(*p - '0'),
                                    kMaxWorkerThreads);
  }
  // Anything after the digits refuses the whole text, as in "8x"; so does a zero.
  if (*p != '\0' || value == 0) return std::nullopt;
  return static_cast<unsigned>(value);
}

RunSettings RunSettings::fromEnvironment() {
  RunSettings s;
  // hardware_concurrency may return 0 when the count is not known; the clamp turns that into 1.
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkerThreads);
  s.threads = threadsFromText(std::getenv(kThreadsVariable)).value_or(cores);
  s.matrixMemory = bytesFromText(std::getenv(kMatrixMemoryVariable));
  const char* progress = std::getenv(kProgressVariable);
  // Just the exact text "0" turns the line off; an empty value leaves it on.
  s.progressLine = progress == nullptr || std::string_view(progress) != "0";
  const char* term = std::getenv("TERM");
  s.term = term == nullptr ? "" : term;
  const char* noColor = std::getenv("NO_COLOR");
  s.colours = noColor == nullptr || *noColor == '\0';
  s.utf8Locale = localeIsUtf8();
  return s;
}

}  // namespace zephranol
