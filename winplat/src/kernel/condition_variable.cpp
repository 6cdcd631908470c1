// Condition variables in the caller's pointer-sized record: a wake-up sequence number that sleepers
// wait on. Wakes may be spurious, as on Windows; callers re-check their predicate.
#include <windows.h>

#include "base/api_edge.h"
#include "base/clock.h"
#include "kernel/critical_section.h"
#include "kernel/futex.h"
#include "kernel/srwlock.h"

namespace winplat::kernel {
namespace {

uint32_t* sequence_of(PCONDITION_VARIABLE cv) { return futex_word(&cv->Ptr); }

std::optional<std::chrono::nanoseconds> timeout_of(DWORD ms) {
  if (ms == INFINITE) return std::nullopt;
  return clock::host_duration(ms);
}

// Releases the lock, sleeps until woken or timed out, takes the lock again; FALSE/ERROR_TIMEOUT on time-out.
template <class Unlock, class Relock>
BOOL sleep(PCONDITION_VARIABLE cv, DWORD ms, Unlock unlock, Relock relock) {
  uint32_t* sequence = sequence_of(cv);
  uint32_t seen = futex_atomic(sequence).load();
  unlock();
  bool woken = futex_wait(sequence, seen, timeout_of(ms));
  relock();
  if (woken) return TRUE;
  SetLastError(ERROR_TIMEOUT);
  return FALSE;
}

}  // namespace
}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI void WINAPI InitializeConditionVariable(PCONDITION_VARIABLE ConditionVariable) {
  winplat::edge::run("InitializeConditionVariable", [&] {
  ConditionVariable->Ptr = nullptr;
  });
}

WINBASEAPI BOOL WINAPI SleepConditionVariableCS(PCONDITION_VARIABLE ConditionVariable,
                                                PCRITICAL_SECTION CriticalSection, DWORD dwMilliseconds) {
  return winplat::edge::call("SleepConditionVariableCS", FALSE, [&]() -> BOOL {
  LONG recursion = 0;
  return k::sleep(
      ConditionVariable, dwMilliseconds, [&] { recursion = k::leave_critical_section_fully(CriticalSection); },
      [&] { k::reenter_critical_section(CriticalSection, recursion); });
  });
}

WINBASEAPI BOOL WINAPI SleepConditionVariableSRW(PCONDITION_VARIABLE ConditionVariable, PSRWLOCK SRWLock,
                                                 DWORD dwMilliseconds, ULONG Flags) {
  return winplat::edge::call("SleepConditionVariableSRW", FALSE, [&]() -> BOOL {
  if (Flags & ~static_cast<ULONG>(CONDITION_VARIABLE_LOCKMODE_SHARED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Flags & CONDITION_VARIABLE_LOCKMODE_SHARED)
    return k::sleep(
        ConditionVariable, dwMilliseconds, [&] { k::release_shared(SRWLock); }, [&] { k::acquire_shared(SRWLock); });
  return k::sleep(
      ConditionVariable, dwMilliseconds, [&] { k::release_exclusive(SRWLock); },
      [&] { k::acquire_exclusive(SRWLock); });
  });
}

WINBASEAPI void WINAPI WakeConditionVariable(PCONDITION_VARIABLE ConditionVariable) {
  winplat::edge::run("WakeConditionVariable", [&] {
  uint32_t* sequence = k::sequence_of(ConditionVariable);
  k::futex_atomic(sequence).fetch_add(1);
  k::futex_wake(sequence, 1);
  });
}

WINBASEAPI void WINAPI WakeAllConditionVariable(PCONDITION_VARIABLE ConditionVariable) {
  winplat::edge::run("WakeAllConditionVariable", [&] {
  uint32_t* sequence = k::sequence_of(ConditionVariable);
  k::futex_atomic(sequence).fetch_add(1);
  k::futex_wake_all(sequence);
  });
}
