// The memory budget of the matrices held in memory, from the machine and the
// process limits, or from the environment.
#include "divergence/memory_budget.h"

#include <algorithm>
#include <cstdio>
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

// A thread's stack: the stack limit, as the C library takes it for the
// threads it starts, or its usual 8 MB where the limit is unlimited.
std::uint64_t threadStackBytes() {
  constexpr std::uint64_t kUsualStack = 8 << 20;
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUsualStack;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// The address space the process maps now (the first figure of statm, in
// pages); 0 when it cannot be told.
std::uint64_t addressSpaceInUse() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return read && pageSize > 0 ? pages * static_cast<std::uint64_t>(pageSize) : 0;
}

std::uint64_t addressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t matrixBudgetWithin(std::uint64_t physical, std::uint64_t addressLimit,
                                 std::uint64_t inUse, unsigned threads,
                                 std::uint64_t stackBytes) {
  std::uint64_t free = addressLimit;
  if (addressLimit != UINT64_MAX) {
    const std::uint64_t stacks = static_cast<std::uint64_t>(threads) * stackBytes;
    const std::uint64_t taken = inUse + stacks;
    free = taken < addressLimit ? addressLimit - taken : 0;
  }
  return std::min(physical, free) / kBudgetShare;
}

std::uint64_t matrixMemoryBudget(const RunSettings& settings) {
  if (settings.matrixMemory) return *settings.matrixMemory;
  // The workers (threads - 1) and the terminal's writer.
  return matrixBudgetWithin(physicalMemory(), addressSpaceLimit(), addressSpaceInUse(),
                            settings.threads, threadStackBytes());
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
