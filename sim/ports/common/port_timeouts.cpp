/*
 * Works out wait budgets from multiplier, constant and byte count, capped at kLongestWaitMs.
 */
#include "common/port_timeouts.h"

#include <algorithm>

namespace sim::ports {
namespace {

uint64_t Total(DWORD multiplier, DWORD constant, DWORD bytes) {
  // Widened before multiplying, so the largest DWORDs can't overflow. Multiplier 10, constant 500
  // and 64 bytes give 1140 ms; a total of 0 means no limit and becomes 100000.
  uint64_t total = static_cast<uint64_t>(multiplier) * bytes + constant;
  return total == 0 ? kLongestWaitMs : std::min<uint64_t>(total, kLongestWaitMs);
}

}  // namespace

uint64_t WriteBudgetMs(const COMMTIMEOUTS& t, DWORD bytes) {
  return Total(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, bytes);
}

uint64_t ReadBudgetMs(const COMMTIMEOUTS& t, DWORD bytes) {
  if (t.ReadIntervalTimeout == 0xFFFFFFFFu && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0)
    return 0;
  return Total(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, bytes);
}

}  // namespace sim::ports
