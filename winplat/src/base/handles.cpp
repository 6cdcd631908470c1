#include "base/handles.h"

#include <mutex>
#include <unordered_map>

namespace winplat {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Handle values grow by 4 like the kernel's and are not reused, so a stale handle stays invalid.
  uintptr_t next = 0x100;
};

HandleTable& table() {
  static auto* t = new HandleTable;  // outlives static destructors of other modules
  return *t;
}

}  // namespace

HANDLE handle_insert(std::shared_ptr<KernelObject> obj) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(obj));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> handle_lookup(HANDLE h) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second;
}

bool handle_remove(HANDLE h) {
  std::shared_ptr<KernelObject> doomed;  // destroyed outside the lock: destructors may take other locks
  auto& t = table();
  {
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) return false;
    doomed = std::move(it->second);
    t.objects.erase(it);
  }
  return true;
}

size_t handle_count() {
  auto& t = table();
  std::lock_guard guard(t.lock);
  return t.objects.size();
}

}  // namespace winplat

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (hObject == winplat::pseudo_current_process() || hObject == winplat::pseudo_current_thread()) return TRUE;
  if (!winplat::handle_remove(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle,
                                       HANDLE hTargetProcessHandle, LPHANDLE lpTargetHandle, DWORD,
                                       BOOL, DWORD dwOptions) {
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
}

WINBASEAPI BOOL WINAPI GetHandleInformation(HANDLE hObject, LPDWORD lpdwFlags) {
  if (!winplat::handle_lookup(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpdwFlags) *lpdwFlags = 0;
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetHandleInformation(HANDLE hObject, DWORD, DWORD) {
  if (!winplat::handle_lookup(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
