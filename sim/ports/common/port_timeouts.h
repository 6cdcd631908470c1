// How long a port's writes and reads may wait, from the COMMTIMEOUTS that SetPortTimeOuts set, in the
// machine's simulated milliseconds. Where the record would let a call wait for ever, it waits kLongestWaitMs.
#pragma once
#include <winsplp.h>

#include <cstdint>

namespace sim::ports {

inline constexpr uint64_t kLongestWaitMs = 100000;

// Write: multiplier x bytes + constant.
uint64_t WriteBudgetMs(const COMMTIMEOUTS& t, DWORD bytes);
// Read: multiplier x bytes + constant; 0 for "return at once with what is there" (interval 0xFFFFFFFF and
// both totals 0).
uint64_t ReadBudgetMs(const COMMTIMEOUTS& t, DWORD bytes);

}  // namespace sim::ports
