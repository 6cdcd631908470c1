#include "base/api_edge.h"
#include "base/handles.h"

#include "base/handle_map.h"

namespace winplat {
namespace {

// Kernel handle values grow by 4 like the kernel's, from a small start.
HandleMap<std::shared_ptr<KernelObject>>& table() {
  static auto* t = new HandleMap<std::shared_ptr<KernelObject>>(0x100, 4);  // outlives other modules' statics
  return *t;
}

uintptr_t key(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

HANDLE handle_insert(std::shared_ptr<KernelObject> obj) {
  return reinterpret_cast<HANDLE>(table().insert(std::move(obj)));
}

std::shared_ptr<KernelObject> handle_lookup(HANDLE h) { return table().find(key(h)); }

bool handle_remove(HANDLE h) {
  // Destroyed outside the table's lock: destructors may take other locks.
  return table().take(key(h)) != nullptr;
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
  if (lpTargetHandle) *lpTargetHandle = winplat::handle_insert(obj);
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
