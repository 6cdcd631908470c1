// Test library linked with modtest_needed.
#include "dll_log.h"

// Calls a function of modtest_needed directly, so that library must be loaded before this one.
DLLEXPORT int WINAPI Needed_Value();

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  log_dllmain("user", reason, reserved);
  return TRUE;
}

DLLEXPORT int WINAPI User_Value() { return Needed_Value() + 2; }
