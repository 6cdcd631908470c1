// Module entry: starts the library for the process and for every thread, and frees a thread's error
// cell when the thread ends.
#include <windows.h>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/runtime_state.h"
#include "optionui/runtime/session_internal.h"

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      ou::Library().module = instance;
      CouInitLibrary();
      break;
    case DLL_THREAD_ATTACH:
      CouInitLibrary();
      break;
    case DLL_THREAD_DETACH:
      CouFreeTlsThread();
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved set) the thread state may already be gone; the system reclaims all.
      if (reserved) break;
      CouFreeTlsThread();
      ou::session::ReleaseSessionTable();
      ou::ReleaseLibrary();
      break;
    default:
      break;
  }
  return TRUE;
}
