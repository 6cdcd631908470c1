// Tick counts, the performance counter and Sleep on the machine clock, and the clock's test controls.
#include <windows.h>
#include <winplat/clock_control.h>

#include <chrono>
#include <thread>

#include "base/api_edge.h"
#include "base/clock.h"

namespace clk = winplat::clock;

WINBASEAPI ULONGLONG WINAPI GetTickCount64(void) {
  return winplat::edge::always("GetTickCount64", {}, [&]() -> ULONGLONG { return clk::tick_ms(); });
}

// Wraps to 0 after 49.7 days, as on Windows.
WINBASEAPI DWORD WINAPI GetTickCount(void) {
  return winplat::edge::always("GetTickCount", {}, [&]() -> DWORD { return static_cast<DWORD>(clk::tick_ms()); });
}

WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  return winplat::edge::call("QueryPerformanceFrequency", FALSE, [&]() -> BOOL {
  if (!lpFrequency) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  lpFrequency->QuadPart = 10000000;
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  return winplat::edge::call("QueryPerformanceCounter", FALSE, [&]() -> BOOL {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = static_cast<LONGLONG>(clk::uptime_100ns());
  return TRUE;
  });
}

WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds) {
  winplat::edge::run("Sleep", [&] {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_until(clk::deadline_after(dwMilliseconds));
  });
}

// No user APCs are queued to threads here, so an alertable sleep always runs its full time.
WINBASEAPI DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL /*bAlertable*/) {
  return winplat::edge::always("SleepEx", {}, [&]() -> DWORD {
  Sleep(dwMilliseconds);
  return 0;
  });
}

namespace winplat {

void SetTimeScale(double scale) { clk::set_scale(scale); }
double TimeScale() { return clk::scale(); }
void AdvanceClock(uint64_t ms) { clk::advance(ms); }

}  // namespace winplat
