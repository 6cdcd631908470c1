// Test library whose DllMain refuses the attach.
#include "dll_log.h"

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  log_dllmain("refuse", reason, reserved);
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
