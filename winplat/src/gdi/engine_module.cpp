// EngLoadModule, EngFindResource and EngFreeModule: a module's resources read without running it.
#include <winddi.h>
#include <windows.h>

HANDLE WINAPI EngLoadModule(LPWSTR pwsz) {
  if (!pwsz) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

PVOID WINAPI EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  if (pulSize) *pulSize = 0;
  auto module = static_cast<HMODULE>(h);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): resource numbers travel as pointers in this API.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  PVOID data = loaded ? LockResource(loaded) : nullptr;
  if (data && pulSize) *pulSize = SizeofResource(module, found);
  return data;
}

VOID WINAPI EngFreeModule(HANDLE h) {
  if (h) FreeLibrary(static_cast<HMODULE>(h));
}
