// The status monitor's application object: the whole command line names the command server; the
// program serves it on a hidden window until the close command, then ends.
#include <afxwinappex.h>

#include <memory>

#include "main_wnd.h"

class CLMUIApp : public CWinAppEx {
 public:
  BOOL InitInstance() override;
  CMainWnd* main_wnd = nullptr;  // for the hooks
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLMUIApp, CWinAppEx)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLMUIApp theApp;

BOOL CLMUIApp::InitInstance() {
  LPCWSTR line = GetCommandLineW();
  if (!line || line[0] == 0) return FALSE;
  auto wnd = std::make_unique<CMainWnd>(CString(line));
  main_wnd = wnd.get();
  if (wnd->CreateCommandWindow()) {
    m_pMainWnd = wnd.get();
    MSG msg;
    while (GetMessageW(&msg, wnd->m_hWnd, 0, 0) == 1) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  m_pMainWnd = nullptr;
  main_wnd = nullptr;
  return FALSE;
}
