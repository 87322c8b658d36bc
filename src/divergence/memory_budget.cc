// The memory budget of the matrices held in memory, from the machine and the
// process limits, or from the environment.
#include "divergence/memory_budget.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

#include "divergence/matrix_cache.h"

namespace zephranol {

namespace {

constexpr std::uint64_t kBudgetShare = 2;  // half of what the process can have
constexpr std::uint64_t kMatrixOverhead = 4096;  // bookkeeping of one matrix
constexpr std::uint64_t kFrequencySets = 2;

std::uint64_t physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t addressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t matrixMemoryBudget(const RunSettings& settings) {
  if (settings.matrixMemory) return *settings.matrixMemory;
  return std::min(physicalMemory(), addressSpaceLimit()) / kBudgetShare;
}

std::uint64_t decodedMatrixBytes(std::uint64_t rows, std::uint64_t cols) {
  constexpr std::uint64_t kCellBytes = sizeof(double) * (1 + kFrequencySets);
  std::uint64_t rowBytes = 0;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(cols, kCellBytes, &rowBytes) ||
      __builtin_add_overflow(rowBytes, sizeof(NumValue), &rowBytes) ||
      __builtin_mul_overflow(rows, rowBytes, &bytes) ||
      __builtin_add_overflow(bytes, kMatrixOverhead, &bytes)) {
    return UINT64_MAX;
  }
  return bytes;
}

}  // namespace zephranol
