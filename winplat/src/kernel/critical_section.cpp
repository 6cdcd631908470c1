// Critical sections: recursive locks in the caller's CRITICAL_SECTION record. The record keeps the
// Windows fields up to date (OwningThread is the owner's thread id, RecursionCount, LockCount -1 when
// free); the host lock lives in memory DebugInfo points to, freed by DeleteCriticalSection.
#include "base/api_edge.h"
#include "kernel/critical_section.h"

#include <mutex>

#include "kernel/thread_state.h"

struct _RTL_CRITICAL_SECTION_DEBUG {
  std::mutex mutex;
};

namespace winplat::kernel {
namespace {

constexpr LONG kFree = -1;
constexpr LONG kHeld = -2;

HANDLE owner_value(DWORD tid) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(tid)); }
HANDLE self() { return owner_value(current_thread_id()); }
// Only the owner stores its own id, so a thread that reads its id back is the owner.
bool owned_by(const CRITICAL_SECTION* cs, HANDLE me) {
  return __atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == me;
}

void mark_owned(CRITICAL_SECTION* cs, HANDLE me, LONG recursion) {
  __atomic_store_n(&cs->OwningThread, me, __ATOMIC_RELAXED);
  cs->RecursionCount = recursion;
  __atomic_store_n(&cs->LockCount, kHeld, __ATOMIC_RELAXED);
}

void release(CRITICAL_SECTION* cs) {
  cs->RecursionCount = 0;
  __atomic_store_n(&cs->OwningThread, nullptr, __ATOMIC_RELAXED);
  __atomic_store_n(&cs->LockCount, kFree, __ATOMIC_RELAXED);
  cs->DebugInfo->mutex.unlock();
}

void initialize(CRITICAL_SECTION* cs, DWORD spin_count) {
  cs->DebugInfo = new _RTL_CRITICAL_SECTION_DEBUG;
  cs->LockCount = kFree;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  cs->LockSemaphore = nullptr;
  cs->SpinCount = spin_count & 0x00FFFFFF;  // the top byte carries flags
}

}  // namespace

LONG leave_critical_section_fully(CRITICAL_SECTION* cs) {
  LONG recursion = cs->RecursionCount;
  release(cs);
  return recursion;
}

void reenter_critical_section(CRITICAL_SECTION* cs, LONG recursion) {
  HANDLE me = self();
  cs->DebugInfo->mutex.lock();
  mark_owned(cs, me, recursion);
}

}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  winplat::edge::run("InitializeCriticalSection", [&] {
  k::initialize(lpCriticalSection, 0);
  });
}

WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  return winplat::edge::call("InitializeCriticalSectionAndSpinCount", FALSE, [&]() -> BOOL {
  k::initialize(lpCriticalSection, dwSpinCount);
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD) {
  return winplat::edge::call("InitializeCriticalSectionEx", FALSE, [&]() -> BOOL {
  k::initialize(lpCriticalSection, dwSpinCount);
  return TRUE;
  });
}

WINBASEAPI DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  return winplat::edge::always("SetCriticalSectionSpinCount", {}, [&]() -> DWORD {
  auto previous = static_cast<DWORD>(lpCriticalSection->SpinCount);
  lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFF;
  return previous;
  });
}

WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  winplat::edge::run("EnterCriticalSection", [&] {
  HANDLE me = k::self();
  if (k::owned_by(lpCriticalSection, me)) {
    ++lpCriticalSection->RecursionCount;
    return;
  }
  lpCriticalSection->DebugInfo->mutex.lock();
  k::mark_owned(lpCriticalSection, me, 1);
  });
}

WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return winplat::edge::always("TryEnterCriticalSection", {}, [&]() -> BOOL {
  HANDLE me = k::self();
  if (k::owned_by(lpCriticalSection, me)) {
    ++lpCriticalSection->RecursionCount;
    return TRUE;
  }
  if (!lpCriticalSection->DebugInfo->mutex.try_lock()) return FALSE;
  k::mark_owned(lpCriticalSection, me, 1);
  return TRUE;
  });
}

// Leaving a section the caller does not own is ignored (Windows leaves it corrupted).
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  winplat::edge::run("LeaveCriticalSection", [&] {
  if (!k::owned_by(lpCriticalSection, k::self())) return;
  if (--lpCriticalSection->RecursionCount > 0) return;
  k::release(lpCriticalSection);
  });
}

WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  winplat::edge::run("DeleteCriticalSection", [&] {
  if (!lpCriticalSection->DebugInfo) return;
  if (k::owned_by(lpCriticalSection, k::self())) k::release(lpCriticalSection);
  delete lpCriticalSection->DebugInfo;
  lpCriticalSection->DebugInfo = nullptr;
  lpCriticalSection->LockCount = -1;
  });
}
