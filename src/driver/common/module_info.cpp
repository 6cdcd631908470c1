#include <windows.h>

#include "driver/common/module_info.h"
#include "driver/common/string_helpers.h"

namespace {

CRITICAL_SECTION g_moduleLock;
bool g_moduleLockReady = false;

}  // namespace

HMODULE GetDriverModule() {
  HMODULE module = nullptr;
  // Any address inside this copy of the library names the module that holds it.
  static const char anchor = 0;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&anchor), &module))
    return nullptr;
  return module;
}

int GetModuleFileNamePart(LPWSTR buffer, int chars, DWORD flags) {
  if (!buffer || chars <= 0) return 0;
  buffer[0] = 0;
  WCHAR path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(GetDriverModule(), path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  LPCWSTR slash = FindLastBackslash(path);
  LPWSTR name = path + (slash ? slash - path + 1 : 0);
  if (flags & kModuleNameNoExtension) {
    LPWSTR dot = const_cast<LPWSTR>(FindCharWide(name, u'.'));
    if (dot) *dot = 0;
  }
  CopyString(buffer, chars, (flags & kModuleNameOnly) ? name : path);
  return WideLength(buffer);
}

void InitModuleLock() {
  if (g_moduleLockReady) return;
  InitializeCriticalSection(&g_moduleLock);
  g_moduleLockReady = true;
}

void EnterModuleLock() {
  if (g_moduleLockReady) EnterCriticalSection(&g_moduleLock);
}

void LeaveModuleLock() {
  if (g_moduleLockReady) LeaveCriticalSection(&g_moduleLock);
}

void DeleteModuleLock() {
  if (!g_moduleLockReady) return;
  DeleteCriticalSection(&g_moduleLock);
  g_moduleLockReady = false;
}
