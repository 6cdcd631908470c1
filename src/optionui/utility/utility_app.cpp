// The library's application object and its module entry.
#include <afxwinappex.h>

#include "optionui/runtime/ou_core.h"

class CUtilityApp : public CWinAppEx {
 public:
  BOOL InitInstance() override { return CWinAppEx::InitInstance(); }
};

namespace {

CUtilityApp theApp;

}  // namespace

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return theApp.InitInstance();
  return TRUE;
}
