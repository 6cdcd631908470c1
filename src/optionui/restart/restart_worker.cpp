#include "restart_worker.h"

#include "manager_control.h"
#include "session_check.h"

namespace {

constexpr DWORD kSettleMs = 500;

}  // namespace

CRestartProcThread::CRestartProcThread(RestartRun& run, HWND notify) : run_(run), notify_(notify) {
  m_bAutoDelete = FALSE;  // the application waits for it and then deletes it
}

int CRestartProcThread::Run() {
  run_.RecordNoError();
  ScopedHandle stopEvent;  // closed once the manager runs again
  if (StopManager(run_, stopEvent) && run_.Pause(kSettleMs) && StartManager(run_)) {
    stopEvent.reset();
    if (run_.Pause(kSettleMs)) CheckManagerSession(run_);
  }
  if (notify_) ::PostMessageW(notify_, WM_RESTART_FINISHED, 0, 0);
  return ExitInstance();
}
