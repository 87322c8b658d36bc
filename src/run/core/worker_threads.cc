// The thread count from the environment or the cores.
#include "run/core/worker_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace zephranol {

unsigned workerThreadCount() {
  if (const char* text = std::getenv(kThreadsVariable); text != nullptr && *text != '\0') {
    unsigned long value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
      // The limit is applied after each digit, so a long number cannot overflow: "300" goes 3, 30,
      // 256.
      value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(*p - '0'),
                                      kMaxWorkerThreads);
    }
    // Text with any other character, such as "8x", and a plain "0" fall through to the core count.
    if (*p == '\0' && value > 0) return static_cast<unsigned>(value);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, kMaxWorkerThreads);
}

}  // namespace zephranol
