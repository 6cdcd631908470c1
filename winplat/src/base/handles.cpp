#include "base/api_edge.h"
#include "base/handles.h"

#include <array>
#include <atomic>

#include "base/handle_map.h"

namespace winplat {
namespace {

// A handle: the object and the rights it was opened with.
struct Entry {
  std::shared_ptr<KernelObject> object;
  ACCESS_MASK access = 0;
};

HandleMap<Entry>& table() {
  static auto* t = new HandleMap<Entry>(HandleFamily::kKernel);  // outlives other modules' statics
  return *t;
}

uintptr_t key(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

std::array<std::atomic<uint32_t>, static_cast<size_t>(HandleFamily::kCount)> g_issued{};

}  // namespace

uintptr_t next_handle_value(HandleFamily family) {
  const uint32_t first = family == HandleFamily::kKernel ? 0x40 : 1;  // kernel handles from 0x100
  uint32_t n = g_issued[static_cast<size_t>(family)].fetch_add(1, std::memory_order_relaxed);
  return handle_value(family, first + n % (kSerialLimit - first));
}

HANDLE handle_insert(std::shared_ptr<KernelObject> obj, ACCESS_MASK access) {
  return reinterpret_cast<HANDLE>(table().insert(Entry{std::move(obj), access}));
}

std::shared_ptr<KernelObject> handle_lookup(HANDLE h) { return table().find(key(h)).object; }

ACCESS_MASK handle_access(HANDLE h) {
  if (h == pseudo_current_process() || h == pseudo_current_thread()) return kFullAccess;
  return table().find(key(h)).access;
}

bool handle_remove(HANDLE h) {
  // Destroyed outside the table's lock: destructors may take other locks.
  return table().take(key(h)).object != nullptr;
}

size_t handle_count() { return table().size(); }

}  // namespace winplat
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
  return winplat::edge::call("CloseHandle", FALSE, [&]() -> BOOL {
  if (hObject == winplat::pseudo_current_process() || hObject == winplat::pseudo_current_thread()) return TRUE;
  if (!winplat::handle_remove(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle,
                                       HANDLE hTargetProcessHandle, LPHANDLE lpTargetHandle, DWORD,
                                       BOOL, DWORD dwOptions) {
  return winplat::edge::call("DuplicateHandle", FALSE, [&]() -> BOOL {
  // Only duplication within this process: handles of other processes are not reachable here.
  if (hSourceProcessHandle != winplat::pseudo_current_process() ||
      hTargetProcessHandle != winplat::pseudo_current_process()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto obj = winplat::handle_lookup(hSourceHandle);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpTargetHandle) *lpTargetHandle = winplat::handle_insert(obj, winplat::handle_access(hSourceHandle));
  if (dwOptions & DUPLICATE_CLOSE_SOURCE) winplat::handle_remove(hSourceHandle);
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetHandleInformation(HANDLE hObject, LPDWORD lpdwFlags) {
  return winplat::edge::call("GetHandleInformation", FALSE, [&]() -> BOOL {
  if (!winplat::handle_lookup(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpdwFlags) *lpdwFlags = 0;
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetHandleInformation(HANDLE hObject, DWORD, DWORD) {
  return winplat::edge::call("SetHandleInformation", FALSE, [&]() -> BOOL {
  if (!winplat::handle_lookup(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
  });
}
