// The thread hooks that bring a worker's dialog or message box to the front once its caption shows
// the command's title.
#pragma once
#include <afxwin.h>

class CMainWnd;

// Installed for the calling thread while it lives; removed when it goes out of scope.
class CaptionHook {
 public:
  CaptionHook(CMainWnd* wnd, const CString& title, bool message_box);
  ~CaptionHook();
  CaptionHook(const CaptionHook&) = delete;
  CaptionHook& operator=(const CaptionHook&) = delete;
};

LRESULT CALLBACK CallWndHookDialog(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CallWndHookMessageBox(int code, WPARAM wParam, LPARAM lParam);
