// Control of the machine clock for tests: its speed and a jump forward. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstdint>

namespace winplat {

// Simulated time runs `scale` times as fast as host time from now on (scale > 0), so Sleep, time-outs
// and tick counts of a long wait pass quickly. The time reached so far is kept.
WINPLAT_EXPORT void SetTimeScale(double scale);
WINPLAT_EXPORT double TimeScale();
// Moves this process's simulated clock (tick count, system time, performance counter) forward by `ms`
// without waiting; waits already under way keep their host deadlines.
WINPLAT_EXPORT void AdvanceClock(uint64_t ms);

}  // namespace winplat
