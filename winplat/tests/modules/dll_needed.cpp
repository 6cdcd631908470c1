// Test library that modtest_user needs (linked, not loaded by name).
#include "dll_log.h"

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  log_dllmain("needed", reason, reserved);
  return TRUE;
}

DLLEXPORT int WINAPI Needed_Value() { return 40; }
