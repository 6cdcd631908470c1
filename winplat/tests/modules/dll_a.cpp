// Test library: DllMain notes, exports bound by ordinal through dll_a.def, and resources.
#include "dll_log.h"

namespace {
HMODULE g_self = nullptr;
}

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  log_dllmain("a", reason, reserved);
  return TRUE;
}

DLLEXPORT int WINAPI ModA_Answer() { return 42; }
DLLEXPORT int WINAPI ModA_Hidden() { return 7; }
DLLEXPORT int WINAPI ModA_Internal() { return 9; }
DLLEXPORT int WINAPI ModA_Later() { return 3; }
extern "C" {
WINPLAT_EXPORT int ModA_Data = 5;
}
// The handle DllMain received, to compare with what LoadLibraryW returned.
DLLEXPORT HMODULE WINAPI ModA_Self() { return g_self; }
DLLEXPORT BOOL WINAPI ModA_StopThreadCalls() { return DisableThreadLibraryCalls(g_self); }
