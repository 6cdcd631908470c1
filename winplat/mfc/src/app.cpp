#include <atomic>

#include "afxwin.h"

namespace {

std::atomic<CWinApp*> the_app{nullptr};

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName ? appName : u"") {
  m_bAutoDelete = FALSE;
  CWinApp* none = nullptr;
  the_app.compare_exchange_strong(none, this);
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  the_app.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return the_app.load(); }

namespace {

int ShowBox(LPCWSTR text, UINT type) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  return ::MessageBoxW(owner, text ? text : u"", app ? app->m_pszAppName : u"", type);
}

}  // namespace

int AfxMessageBox(LPCWSTR text, UINT type, UINT /*helpId*/) { return ShowBox(text, type); }

int AfxMessageBox(UINT textId, UINT type, UINT /*helpId*/) {
  CString text;
  text.LoadString(textId);
  return ShowBox(text, type);
}
