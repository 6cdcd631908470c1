// The worker of a run: stops the manager, starts it again and checks its session.
#pragma once
#include <afxwin.h>

#include "restart_run.h"

// Posted to the window to notify when the worker has finished.
inline constexpr UINT WM_RESTART_FINISHED = WM_APP + 1;

class CRestartProcThread : public CWinThread {
 public:
  // `notify`: the dialog to tell at the end, or nullptr without window.
  CRestartProcThread(RestartRun& run, HWND notify);
  BOOL InitInstance() override { return TRUE; }
  int Run() override;

 private:
  RestartRun& run_;
  HWND notify_;
};
