// The user-interface library's load and unload: the module handle, the lock, and the common controls
// its pages use.
#include <commctrl.h>
#include <windows.h>

#include "driver/ui/ui_module.h"

namespace {

void InitPageControls() {
  InitCommonControls();
  INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
}

}  // namespace

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    SetUiModuleHandle(instance);
    InitDriverLock();
    InitPageControls();
  } else if (reason == DLL_PROCESS_DETACH) {
    DeleteDriverLock();
  }
  return TRUE;
}
