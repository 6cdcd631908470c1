// The machine's one clock. Simulated time runs `scale` times as fast as host time (machine.ini
// [machine] TimeScale, or SetTimeScale in a test), so a test can make a 30-second time-out pass in
// a fraction of that. Sleep, wait time-outs and tick counts all go through it.
#pragma once
#include <windows.h>

#include <chrono>
#include <cstdint>

namespace winplat::clock {

// Simulated milliseconds since the machine's boot (GetTickCount64).
WINPLAT_EXPORT uint64_t tick_ms();
// Simulated wall-clock time as 100-ns intervals since 1601-01-01 UTC (FILETIME).
WINPLAT_EXPORT uint64_t system_time_100ns();
// Simulated time since boot in 100-ns units (the performance counter at 10 MHz).
WINPLAT_EXPORT uint64_t uptime_100ns();
// The host duration that `ms` simulated milliseconds last; INFINITE is not accepted here.
WINPLAT_EXPORT std::chrono::nanoseconds host_duration(uint64_t ms);
// Host deadline for a simulated time-out starting now.
WINPLAT_EXPORT std::chrono::steady_clock::time_point deadline_after(uint64_t ms);

}  // namespace winplat::clock

namespace winplat::clock {
// Changes the rate from now on (simulated time reached so far is kept).
WINPLAT_EXPORT void set_scale(double scale);
WINPLAT_EXPORT double scale();
// Jumps simulated time (uptime and wall clock) forward by ms without waiting.
WINPLAT_EXPORT void advance(uint64_t ms);
}  // namespace winplat::clock
