// The extended application object: the same start and end as CWinApp.
#pragma once
#include "afxwin.h"

class CWinAppEx : public CWinApp {
 public:
  explicit CWinAppEx(LPCWSTR appName = nullptr) : CWinApp(appName) {}
};
