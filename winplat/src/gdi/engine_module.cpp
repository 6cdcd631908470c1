// EngLoadModule, EngFindResource and EngFreeModule: a module's resources read without running it.
#include <winddi.h>
#include <windows.h>

#include "base/api_edge.h"

HANDLE WINAPI EngLoadModule(LPWSTR pwsz) {
  return winplat::edge::call("EngLoadModule", static_cast<HANDLE>(nullptr), [&]() -> HANDLE {
    if (!pwsz) throw winplat::edge::Failure{ERROR_INVALID_PARAMETER};
    return LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  });
}

PVOID WINAPI EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  // The size is 0 on every failure, a refused call included.
  if (pulSize) *pulSize = 0;
  return winplat::edge::call("EngFindResource", static_cast<PVOID>(nullptr), [&]() -> PVOID {
    auto module = static_cast<HMODULE>(h);
    if (!module) throw winplat::edge::Failure{ERROR_INVALID_HANDLE};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): resource numbers travel as pointers in this API.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    PVOID data = loaded ? LockResource(loaded) : nullptr;
    if (data && pulSize) *pulSize = SizeofResource(module, found);
    return data;
  });
}

VOID WINAPI EngFreeModule(HANDLE h) {
  winplat::edge::run("EngFreeModule", [&] {
    if (h) FreeLibrary(static_cast<HMODULE>(h));
  });
}
